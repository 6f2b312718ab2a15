/*
 * Feeds pointer events, in screen pixels, to a FixedJoystick and moves the handle image to match
 * the offset it reports. Place has to set the stick's circle before a press can be tested against
 * it, and each pointer event ends in MoveHandle.
 */
#include "engine/ui/JoystickWidget.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

void JoystickWidget::Fields(FieldVisitor& v) {
  v("background", background)("handle", handle)("handleRange", handleRange)("deadZone", deadZone);
}

void JoystickWidget::OnDisable() { ResetJoystick(); }

void JoystickWidget::LateUpdate() {
  Place();
  MoveHandle();
}

void JoystickWidget::ResetJoystick() {
  stick_.ResetJoystick();
  MoveHandle();
}

// The stick's circle: the background's (or the widget's) screen rectangle.
void JoystickWidget::Place() {
  RectTransform* area = background.Get();
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  render::Rect r = area->ScreenRect();
  stick_.SetRect({r.x + r.w * 0.5f, r.y + r.h * 0.5f}, std::min(r.w, r.h) * 0.5f);
  stick_.deadZone = deadZone;
}

void JoystickWidget::MoveHandle() {
  RectTransform* h = handle.Get();
  if (!h || !h->gameObject()->parent()) return;
  detail::RootInfo root = detail::FindRoot(h->gameObject());
  if (root.world || !(root.scale > 0)) return;
  // Pixels (y down) to the handle parent's units (y up).
  Vec2 k = detail::FrameOf(h->gameObject()->parent(), root).toCanvas.scale * root.scale;
  if (std::fabs(k.x) < 1e-9f || std::fabs(k.y) < 1e-9f) return;
  Vec2 px = stick_.HandleOffset() * math::Clamp01(handleRange);
  // A stick offset of (30, -40) pixels with k = (2, 2) becomes (15, 20): pixels grow downwards,
  // the parent's units upwards.
  h->anchoredPosition = Vec2(px.x / k.x, -px.y / k.y);
}

void JoystickWidget::OnPointerDown(const PointerEventData& e) {
  if (!IsActiveAndEnabled()) return;
  // The rectangle may have moved since the last LateUpdate, so the circle is renewed before the
  // press is tested against it.
  Place();
  stick_.PointerDown(e.pointerId, e.position);
  MoveHandle();
}

void JoystickWidget::OnDrag(const PointerEventData& e) {
  stick_.PointerMove(e.pointerId, e.position);
  MoveHandle();
}

void JoystickWidget::OnPointerUp(const PointerEventData& e) {
  stick_.PointerUp(e.pointerId);
  MoveHandle();
}

REGISTER_COMPONENT(JoystickWidget)

}  // namespace eng::ui
