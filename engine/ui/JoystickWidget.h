#pragma once
// An on-screen joystick fixed in place: a background image and a handle image that follows the
// finger (or mouse) that pressed inside the background's circle. Values as input::FixedJoystick.
// In data: { "type": "JoystickWidget", "background": "Background", "handle": "Background/Handle",
//   "handleRange": 1, "deadZone": 0.1 }. Without a background the widget's own rectangle is used.
#include "engine/input/Joystick.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace eng::ui {

class JoystickWidget : public Component, public IPointerHandler {
  TYPE_INFO(JoystickWidget, Component)
 public:
  Ref<RectTransform> background;
  Ref<RectTransform> handle;
  float handleRange = 1;  // how far the handle travels, as a fraction of the background radius
  float deadZone = 0.1f;

  void Fields(FieldVisitor& v) override;
  void OnDisable() override;
  void LateUpdate() override;

  float Horizontal() const { return stick_.Horizontal(); }
  float Vertical() const { return stick_.Vertical(); }
  Vec2 Direction() const { return stick_.Direction(); }
  bool IsPointerDown() const { return stick_.IsPointerDown(); }
  void ResetJoystick();
  const input::FixedJoystick& Stick() const { return stick_; }

  bool WantsDrag() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

 private:
  void Place();
  void MoveHandle();
  input::FixedJoystick stick_;
};

}  // namespace eng::ui
