#pragma once
#include <cstdint>

#include "engine/core/Math.h"

namespace eng::input {

// The logic of an on-screen joystick fixed in place (the UI layer draws it and routes pointers
// to it). Positions are screen pixels, top-left origin. The handle follows the pointer that
// pressed inside the circle, clamped to the radius; values are offset / radius, zero while the
// offset is within deadZone (a fraction of the radius) and unscaled beyond it.
class FixedJoystick {
 public:
  void SetRect(Vec2 center, float radius);
  Vec2 Center() const { return center_; }
  float Radius() const { return radius_; }

  // Takes the pointer if the joystick is free and pos is inside the circle; true if taken.
  bool PointerDown(int64_t pointerId, Vec2 pos);
  // Ignored unless pointerId is the pointer that holds the joystick.
  void PointerMove(int64_t pointerId, Vec2 pos);
  void PointerUp(int64_t pointerId);

  float Horizontal() const { return Direction().x; }  // right = +1
  float Vertical() const { return Direction().y; }    // screen up = +1
  Vec2 Direction() const;                              // (Horizontal, Vertical), length <= 1
  bool IsPointerDown() const { return held_; }
  int64_t PointerId() const { return pointer_; }
  // Releases the pointer and centres the handle (e.g. when the controls are hidden).
  void ResetJoystick();
  // Where to draw the handle, in pixels from the centre (screen axes, y down).
  Vec2 HandleOffset() const { return offset_; }

  float deadZone = 0.1f;

 private:
  void Follow(Vec2 pos);

  Vec2 center_{0, 0};
  float radius_ = 0;
  bool held_ = false;
  int64_t pointer_ = 0;
  Vec2 offset_{0, 0};
};

}  // namespace eng::input
