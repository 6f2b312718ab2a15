/*
 * Finds where a widget lies by walking up to its topmost canvas and composing frames back down,
 * one parent at a time. Each frame holds a rectangle around the element's own pivot and a
 * scale-and-offset mapping into root canvas units; pixels are converted separately at the edges.
 * No frame is cached here, so a query repeats the walk and reflects the current anchors, offsets
 * and transforms.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace eng::ui {

// The corners are reordered after mapping because a negative scale swaps them: -50 and 50 at scale
// -1 become 50 and -50.
Vec2 UiFrame::CanvasMin() const { return glm::min(toCanvas.Apply(min), toCanvas.Apply(max)); }
Vec2 UiFrame::CanvasMax() const { return glm::max(toCanvas.Apply(min), toCanvas.Apply(max)); }
bool UiFrame::ContainsCanvasPoint(Vec2 p) const {
  Vec2 a = CanvasMin(), b = CanvasMax();
  // Half-open, so neighbours never share a point and an empty rectangle holds none.
  return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y;
}

void RectTransform::Fields(FieldVisitor& v) {
  v("anchorMin", anchorMin)("anchorMax", anchorMax)("pivot", pivot)("anchoredPosition", anchoredPosition)(
      "sizeDelta", sizeDelta);
  // The offsets come after the plain fields because they start from the values just loaded; giving
  // only one keeps the other edge where those fields put it.
  if (v.Reading()) {
    const Json* jmin = v.Find("offsetMin");
    const Json* jmax = v.Find("offsetMax");
    if (jmin || jmax) {
      Vec2 omin = offsetMin(), omax = offsetMax();
      if (jmin) FieldCodec<Vec2>::Read(v, *jmin, omin);
      if (jmax) FieldCodec<Vec2>::Read(v, *jmax, omax);
      SetOffsets(omin, omax);
    }
  }
}

// Inverse of offsetMin() and offsetMax(). A 20-unit margin, (20, 20) and (-20, -20), gives
// sizeDelta -40 and, with pivot 0.5, anchoredPosition 20 - 40 * 0.5 = 0.
void RectTransform::SetOffsets(Vec2 omin, Vec2 omax) {
  sizeDelta = omax - omin;
  anchoredPosition = omin + sizeDelta * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis < 0 || axis > 1) return;
  GameObject* p = gameObject()->parent();
  Vec2 parentSize(0, 0);
  if (p) {
    detail::RootInfo root = detail::FindRoot(p);
    parentSize = detail::FrameOf(p, root).Size();
  }
  // Only what the anchors don't already supply goes into sizeDelta: with anchors 0 and 1 in a
  // 400-wide parent, a width of 300 stores -100.
  sizeDelta[axis] = size - (anchorMax[axis] - anchorMin[axis]) * parentSize[axis];
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

UiFrame RectTransform::Frame() const {
  detail::RootInfo root = detail::FindRoot(gameObject());
  return detail::FrameOf(gameObject(), root);
}

Vec2 RectTransform::Size() const { return Frame().Size(); }

render::Rect RectTransform::LocalRect() const {
  UiFrame f = Frame();
  return {f.min.x, f.min.y, f.max.x - f.min.x, f.max.y - f.min.y};
}

Canvas* RectTransform::RootCanvas() const { return detail::FindRoot(gameObject()).canvas; }

render::Rect RectTransform::ScreenRect() const {
  detail::RootInfo root = detail::FindRoot(gameObject());
  UiFrame f = detail::FrameOf(gameObject(), root);
  if (!root.world) return detail::CanvasToScreen(root, f.CanvasMin(), f.CanvasMax());
  render::IRenderer* r = UISystem::Renderer();
  if (!r) return {};
  Mat4 m = root.root->transform()->LocalToWorld();
  Vec2 a = f.CanvasMin(), b = f.CanvasMax();
  Vec2 lo(1e30f), hi(-1e30f);
  // All four corners are projected because a turned canvas can put any of them at the extremes.
  for (Vec2 c : {Vec2(a.x, a.y), Vec2(b.x, a.y), Vec2(a.x, b.y), Vec2(b.x, b.y)}) {
    Vec2 px;
    if (!r->WorldToScreen(Vec3(m * Vec4(c, 0, 1)), px)) return {};
    lo = glm::min(lo, px);
    hi = glm::max(hi, px);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ScreenToLocal(Vec2 screenPx, Vec2& local) const {
  detail::RootInfo root = detail::FindRoot(gameObject());
  if (root.world) return false;
  UiFrame f = detail::FrameOf(gameObject(), root);
  Vec2 c = detail::ScreenToCanvas(root, screenPx);
  if (std::fabs(f.toCanvas.scale.x) < 1e-12f || std::fabs(f.toCanvas.scale.y) < 1e-12f) return false;
  local = (c - f.toCanvas.offset) / f.toCanvas.scale;
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPx) const {
  detail::RootInfo root = detail::FindRoot(gameObject());
  if (root.world) return false;
  return detail::FrameOf(gameObject(), root).ContainsCanvasPoint(detail::ScreenToCanvas(root, screenPx));
}

namespace detail {

RootInfo RootOfCanvas(Canvas* canvas) {
  RootInfo r;
  r.root = canvas->gameObject();
  r.canvas = canvas;
  r.world = canvas->IsWorldSpace();
  r.scale = canvas->ScaleFactor();
  r.screen = UISystem::ScreenSize();
  return r;
}

RootInfo FindRoot(const GameObject* go) {
  Canvas* top = nullptr;
  // The walk goes on past the first canvas, so a nested canvas yields to the one above it.
  for (const GameObject* g = go; g; g = g->parent())
    if (auto* c = detail::Get<Canvas>(g)) top = c;
  if (top) return RootOfCanvas(top);
  RootInfo r;
  r.screen = UISystem::ScreenSize();
  return r;
}

UiFrame RootFrame(const RootInfo& root) {
  UiFrame f;
  if (root.world) {
    if (auto* rt = root.root ? detail::Get<RectTransform>(root.root) : nullptr) {
      // The root has no parent rectangle to resolve anchors against, so its size is sizeDelta
      // alone.
      f.min = -rt->pivot * rt->sizeDelta;
      f.max = (Vec2(1, 1) - rt->pivot) * rt->sizeDelta;
    }
  } else {
    f.max = root.screen / (root.scale > 0 ? root.scale : 1.f);
  }
  return f;
}

UiFrame ChildFrame(const UiFrame& parent, const GameObject* child) {
  UiFrame f;
  const Transform* t = child->transform();
  Vec3 lp = t->localPosition();
  Vec3 ls = t->localScale();
  Vec2 pivotPos;
  if (auto* rt = detail::Get<RectTransform>(child)) {
    Vec2 psize = parent.max - parent.min;
    Vec2 amin = parent.min + rt->anchorMin * psize;
    Vec2 amax = parent.min + rt->anchorMax * psize;
    Vec2 size = (amax - amin) + rt->sizeDelta;
    // The pivot sits at its own fraction between the anchors: anchors 0 and 1 in a 200-wide parent
    // with pivot 0.5 give 100 from the left edge, before the offsets.
    pivotPos = amin + (amax - amin) * rt->pivot + rt->anchoredPosition + Vec2(lp.x, lp.y);
    f.min = -rt->pivot * size;
    f.max = (Vec2(1, 1) - rt->pivot) * size;
  } else {
    pivotPos = Vec2(lp.x, lp.y);
    f.min = parent.min;
    f.max = parent.max;
  }
  // The child's mapping applies first and the parent's second, so a parent's scale also scales the
  // child's offset.
  f.toCanvas = parent.toCanvas.Then(Affine2{Vec2(ls.x, ls.y), pivotPos});
  return f;
}

UiFrame FrameOf(const GameObject* go, const RootInfo& root) {
  // The nearest 64 objects fit the array without a heap allocation. Those in deep lie closer to
  // the root, so they must be composed first.
  const GameObject* chain[64];
  int n = 0;
  std::vector<const GameObject*> deep;
  for (const GameObject* g = go; g && g != root.root; g = g->parent()) {
    if (n < 64) chain[n++] = g;
    else deep.push_back(g);
  }
  UiFrame f = RootFrame(root);
  for (auto it = deep.rbegin(); it != deep.rend(); ++it) f = ChildFrame(f, *it);
  for (int i = n - 1; i >= 0; --i) f = ChildFrame(f, chain[i]);
  return f;
}

render::Rect CanvasToScreen(const RootInfo& root, Vec2 cmin, Vec2 cmax) {
  float s = root.scale;
  // Screen y grows downwards, so the canvas's upper edge cmax.y becomes the rectangle's y.
  return {cmin.x * s, root.screen.y - cmax.y * s, (cmax.x - cmin.x) * s, (cmax.y - cmin.y) * s};
}

Vec2 ScreenToCanvas(const RootInfo& root, Vec2 px) {
  float s = root.scale > 0 ? root.scale : 1.f;
  return {px.x / s, (root.screen.y - px.y) / s};
}

Vec2 CanvasToScreenPoint(const RootInfo& root, Vec2 p) { return {p.x * root.scale, root.screen.y - p.y * root.scale}; }

}  // namespace detail
REGISTER_COMPONENT(RectTransform)

}  // namespace eng::ui
