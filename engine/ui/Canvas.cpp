/*
 * Keeps the enabled canvases in a list, puts the root ones in drawing order and converts between
 * screen pixels and canvas units. OnEnable and OnDisable maintain the list, and RootCanvases
 * filters and sorts it on request. The CanvasGroup queries keep no state: they walk from an object
 * up through its parents on each call.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace eng::ui {
namespace {
// A world's canvases (a session service).
struct Canvases {
  std::vector<Ref<Canvas>> list;
};
std::vector<Ref<Canvas>>& Registry() { return Service<Canvases>().list; }

// Position of an object among its siblings (the world's roots for a root).
int IndexAmongSiblings(const World& world, const GameObject* go) {
  const auto& list = go->parent() ? go->parent()->children() : world.Roots();
  return static_cast<int>(std::find(list.begin(), list.end(), go) - list.begin());
}

int Depth(const GameObject* go) {
  int d = 0;
  for (const GameObject* g = go->parent(); g; g = g->parent()) ++d;
  return d;
}

// a comes before b in hierarchy order (depth first, parents before their children).
bool HierarchyBefore(const World& world, const GameObject* a, const GameObject* b) {
  int da = Depth(a), db = Depth(b);
  const GameObject* x = a;
  const GameObject* y = b;
  // Lifts the deeper object to the other's depth, then climbs both in step until they are
  // siblings. With B and C as first and second child of A, and D under B, comparing D with C lifts
  // D to B, and index 0 against 1 puts D first.
  for (; da > db; --da) x = x->parent();
  for (; db > da; --db) y = y->parent();
  // An object compared with itself must give false, as std::sort needs a strict order.
  if (x == y) return a != b && y == a;  // one holds the other: the holder first
  // Ends at the roots at the latest, where both parents are null.
  while (x->parent() != y->parent()) {
    x = x->parent();
    y = y->parent();
  }
  return IndexAmongSiblings(world, x) < IndexAmongSiblings(world, y);
}
}  // namespace

void Canvas::Fields(FieldVisitor& v) {
  v("renderMode", renderMode)("sortingOrder", sortingOrder)("scaleMode", scaleMode)("referenceResolution",
                                                                                    referenceResolution)(
      "matchWidthOrHeight", matchWidthOrHeight)("constantScaleFactor", constantScaleFactor);
}

void Canvas::OnEnable() {
  auto& r = Registry();
  // Removing any earlier entry prevents duplicates and moves a canvas enabled again to the end,
  // which RootCanvases relies on to break ties.
  r.erase(std::remove_if(r.begin(), r.end(), [this](const Ref<Canvas>& c) { return !c || c.Get() == this; }),
          r.end());
  r.emplace_back(this);
}

void Canvas::OnDisable() {
  auto& r = Registry();
  r.erase(std::remove_if(r.begin(), r.end(), [this](const Ref<Canvas>& c) { return !c || c.Get() == this; }),
          r.end());
}

float Canvas::ComputeScale(Vec2 screen, ScaleMode mode, Vec2 reference, float match, float constant) {
  if (mode == ScaleMode::ConstantPixelSize) return constant > 0 ? constant : 1.f;
  // Written as !(x > 0) so that NaN is caught along with zero and negative sizes.
  if (!(reference.x > 0) || !(reference.y > 0)) reference = {1920, 1080};
  // A screen without area has no usable logarithm, so the scale falls back to 1.
  if (!(screen.x > 0) || !(screen.y > 0)) return 1.f;
  float m = math::Clamp01(match);
  float lw = std::log2(screen.x / reference.x);
  float lh = std::log2(screen.y / reference.y);
  // A 3840x1080 screen against 1920x1080 gives lw = 1 and lh = 0: match 0 yields 2, match 1 yields
  // 1, and 0.5 yields 2^0.5, about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

float Canvas::ScaleFactor() const {
  if (IsWorldSpace()) return 1.f;
  return ComputeScale(UISystem::ScreenSize(), scaleMode, referenceResolution, matchWidthOrHeight,
                      constantScaleFactor);
}

Vec2 Canvas::CanvasSize() const {
  if (IsWorldSpace()) {
    auto* rt = GetComponent<RectTransform>();
    return rt ? rt->sizeDelta : Vec2(0, 0);
  }
  return UISystem::ScreenSize() / ScaleFactor();
}

render::Rect Canvas::CanvasRect() const {
  if (IsWorldSpace()) {
    // The frame holds two corners, while the rectangle wants a corner and a size.
    UiFrame f = detail::RootFrame(detail::RootOfCanvas(const_cast<Canvas*>(this)));
    return {f.min.x, f.min.y, f.max.x - f.min.x, f.max.y - f.min.y};
  }
  Vec2 s = UISystem::ScreenSize();
  return {0, 0, s.x, s.y};
}

bool Canvas::IsRootCanvas() const {
  for (const GameObject* g = gameObject()->parent(); g; g = g->parent())
    if (detail::Get<Canvas>(g)) return false;
  return true;
}

void Canvas::RootCanvases(const World& world, std::vector<Canvas*>& out) {
  auto& r = Registry();
  // Dead references go first, so the loop below can use ref.Get() without a null check.
  r.erase(std::remove_if(r.begin(), r.end(), [](const Ref<Canvas>& c) { return !c; }), r.end());
  out.clear();
  for (auto& ref : r) {
    Canvas* c = ref.Get();
    if (&c->world() == &world && c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
  }
  // Canvases on one object keep the order they were enabled in.
  auto enabledOrder = [&r](const Canvas* c) {
    return std::find_if(r.begin(), r.end(), [c](const Ref<Canvas>& e) { return e.Get() == c; }) - r.begin();
  };
  // std::sort is not stable, so the order of enabling has to be an explicit last key.
  std::sort(out.begin(), out.end(), [&](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    if (a->gameObject() != b->gameObject()) return HierarchyBefore(world, a->gameObject(), b->gameObject());
    return enabledOrder(a) < enabledOrder(b);
  });
}

// Starts at the object itself. A group of 0.5 under one of 0.8 gives 0.4, or 0.5 if the inner one
// ignores its parents. A disabled group is skipped whole, so its ignoreParentGroups does not stop
// the walk.
float CanvasGroup::AlphaOf(const GameObject* go) {
  float a = 1;
  for (const GameObject* g = go; g; g = g->parent())
    if (auto* cg = detail::Get<CanvasGroup>(g); cg && cg->IsActiveAndEnabled()) {
      a *= cg->alpha;
      if (cg->ignoreParentGroups) break;
    }
  return a;
}

bool CanvasGroup::InteractableAt(const GameObject* go) {
  for (const GameObject* g = go; g; g = g->parent())
    if (auto* cg = detail::Get<CanvasGroup>(g); cg && cg->IsActiveAndEnabled()) {
      // Tested before ignoreParentGroups, which shuts out the groups above but not the group's own
      // switch.
      if (!cg->interactable) return false;
      if (cg->ignoreParentGroups) break;
    }
  return true;
}

REGISTER_COMPONENT(Canvas)
REGISTER_COMPONENT(CanvasGroup)

}  // namespace eng::ui
