/*
 * Scrolls by changing the content's anchoredPosition; no separate scroll offset is stored.
 * Bounds() measures viewport and content in root canvas units, and the other methods work out a
 * shift there and convert it to the units of the content's parent. Wheel and drag both go through
 * ScrollBy(), which moves, clamps if the movement type asks for it, and raises onValueChanged if
 * the normalized position changed.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

namespace eng::ui {

void ScrollRect::Fields(FieldVisitor& v) {
  v("content", content)("viewport", viewport)("horizontal", horizontal)("vertical", vertical)(
      "movementType", movementType)("scrollSensitivity", scrollSensitivity);
}

GameObject* ScrollRect::ViewportObject() const {
  if (RectTransform* vp = viewport.Get()) return vp->gameObject();
  return gameObject();
}

bool ScrollRect::Bounds(Vec2& vmin, Vec2& vmax, Vec2& cmin, Vec2& cmax, Vec2& unitsPerCanvas) const {
  RectTransform* c = content.Get();
  if (!c || !c->gameObject()->parent()) return false;
  GameObject* view = ViewportObject();
  detail::RootInfo root = detail::FindRoot(view);
  UiFrame vf = detail::FrameOf(view, root);
  UiFrame cf = detail::FrameOf(c->gameObject(), root);
  UiFrame pf = detail::FrameOf(c->gameObject()->parent(), root);
  vmin = vf.CanvasMin();
  vmax = vf.CanvasMax();
  cmin = cf.CanvasMin();
  cmax = cf.CanvasMax();
  Vec2 ps = pf.toCanvas.scale;
  if (std::fabs(ps.x) < 1e-9f || std::fabs(ps.y) < 1e-9f) return false;
  // anchoredPosition counts in the parent's units: under a parent scaled by 2, a canvas shift of
  // 10 must be stored as 5.
  unitsPerCanvas = Vec2(1, 1) / ps;
  return true;
}

Vec2 ScrollRect::NormalizedPosition() const {
  Vec2 vmin, vmax, cmin, cmax, k;
  if (!Bounds(vmin, vmax, cmin, cmax, k)) return {0, 0};
  Vec2 out;
  for (int a = 0; a < 2; ++a) {
    // On y, a viewport from 0 to 100 with content from -200 to 100 gives (0 + 200) / (300 - 100) =
    // 1, the top.
    float cs = cmax[a] - cmin[a], vs = vmax[a] - vmin[a];
    if (cs <= vs + 1e-4f) out[a] = a == 1 ? 1.f : 0.f;  // nothing to scroll: top / left
    else out[a] = (vmin[a] - cmin[a]) / (cs - vs);
  }
  return out;
}

void ScrollRect::MoveContent(Vec2 canvasDelta) {
  Vec2 vmin, vmax, cmin, cmax, k;
  if (!Bounds(vmin, vmax, cmin, cmax, k)) return;
  content->anchoredPosition += canvasDelta * k;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  Vec2 vmin, vmax, cmin, cmax, k;
  if (!Bounds(vmin, vmax, cmin, cmax, k)) return;
  Vec2 before = NormalizedPosition();
  Vec2 delta(0, 0);
  for (int a = 0; a < 2; ++a) {
    float t = movementType == MovementType::Clamped ? math::Clamp01(p[a]) : p[a];
    float cs = cmax[a] - cmin[a], vs = vmax[a] - vmin[a];
    if (cs <= vs && movementType == MovementType::Clamped) continue;
    // Inverse of NormalizedPosition(): with a viewport from 0 to 100 and content 300 high, t = 1
    // wants the content's lower edge at -200.
    float want = vmin[a] - t * (cs - vs);
    delta[a] = want - cmin[a];
  }
  content->anchoredPosition += delta * k;
  Vec2 after = NormalizedPosition();
  if (after != before) onValueChanged(after);
}

void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }
void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }

void ScrollRect::Clamp() {
  Vec2 vmin, vmax, cmin, cmax, k;
  if (!Bounds(vmin, vmax, cmin, cmax, k)) return;
  Vec2 delta(0, 0);
  for (int a = 0; a < 2; ++a) {
    if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
    float cs = cmax[a] - cmin[a], vs = vmax[a] - vmin[a];
    // Content that fits is pinned; larger content is only pulled back where a gap has opened at an
    // edge.
    if (cs <= vs) {
      delta[a] = a == 1 ? vmax[a] - cmax[a] : vmin[a] - cmin[a];  // top / left
    } else if (cmin[a] > vmin[a]) {
      delta[a] = vmin[a] - cmin[a];
    } else if (cmax[a] < vmax[a]) {
      delta[a] = vmax[a] - cmax[a];
    }
  }
  content->anchoredPosition += delta * k;
}

void ScrollRect::ScrollBy(Vec2 delta) {
  if (!content) return;
  // Compared across both the move and the clamp, so pushing against an edge raises no event.
  Vec2 before = NormalizedPosition();
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  MoveContent(delta);
  if (movementType == MovementType::Clamped) Clamp();
  Vec2 after = NormalizedPosition();
  if (after != before) onValueChanged(after);
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {}

void ScrollRect::OnDrag(const PointerEventData& e) {
  detail::RootInfo root = detail::FindRoot(ViewportObject());
  if (root.world || !(root.scale > 0)) return;
  // Pointer y grows downwards and canvas y upwards: 30 pixels down at scale 2 moves the content by
  // -15.
  ScrollBy(Vec2(e.delta.x, -e.delta.y) / root.scale);
}

bool ScrollRect::OnScroll(const PointerEventData&, float amount) {
  if (!content || (!vertical && !horizontal)) return false;
  // Turning the wheel away from the user lowers the content to show what is above. The wheel
  // counts as used even at the edge, so handlers further up don't get it.
  if (vertical) ScrollBy({0, -amount * scrollSensitivity});
  else ScrollBy({amount * scrollSensitivity, 0});
  return true;
}

REGISTER_COMPONENT(ScrollRect)

}  // namespace eng::ui
