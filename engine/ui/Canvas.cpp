#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace eng::ui {
namespace {
std::vector<Ref<Canvas>>& Registry() {
  static std::vector<Ref<Canvas>> r;
  return r;
}

// Sibling indices from the top of the world: hierarchy order as a comparable key.
std::vector<int> HierarchyKey(const World& world, const GameObject* go) {
  std::vector<int> key;
  for (const GameObject* g = go; g; g = g->parent()) {
    if (g->parent()) {
      key.push_back(g->SiblingIndex());
    } else {
      auto& roots = world.Roots();
      auto it = std::find(roots.begin(), roots.end(), g);
      key.push_back(static_cast<int>(it - roots.begin()));
    }
  }
  std::reverse(key.begin(), key.end());
  return key;
}
}  // namespace

void Canvas::Fields(FieldVisitor& v) {
  v("renderMode", renderMode)("sortingOrder", sortingOrder)("scaleMode", scaleMode)("referenceResolution",
                                                                                    referenceResolution)(
      "matchWidthOrHeight", matchWidthOrHeight)("constantScaleFactor", constantScaleFactor);
}

void Canvas::OnEnable() {
  auto& r = Registry();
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
  if (!(reference.x > 0) || !(reference.y > 0)) reference = {1920, 1080};
  if (!(screen.x > 0) || !(screen.y > 0)) return 1.f;
  float m = math::Clamp01(match);
  float lw = std::log2(screen.x / reference.x);
  float lh = std::log2(screen.y / reference.y);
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

std::vector<Canvas*> Canvas::RootCanvases(const World& world) {
  auto& r = Registry();
  r.erase(std::remove_if(r.begin(), r.end(), [](const Ref<Canvas>& c) { return !c; }), r.end());
  struct Entry {
    Canvas* c;
    std::vector<int> key;
  };
  std::vector<Entry> list;
  for (auto& ref : r) {
    Canvas* c = ref.Get();
    if (&c->world() != &world || !c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
    list.push_back({c, HierarchyKey(world, c->gameObject())});
  }
  std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
    if (a.c->sortingOrder != b.c->sortingOrder) return a.c->sortingOrder < b.c->sortingOrder;
    return a.key < b.key;
  });
  std::vector<Canvas*> out;
  out.reserve(list.size());
  for (auto& e : list) out.push_back(e.c);
  return out;
}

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
      if (!cg->interactable) return false;
      if (cg->ignoreParentGroups) break;
    }
  return true;
}

REGISTER_COMPONENT(Canvas)
REGISTER_COMPONENT(CanvasGroup)

}  // namespace eng::ui
