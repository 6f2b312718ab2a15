/*
 * Tracks one pointer on a fixed on-screen stick: a press inside the circle claims it, Follow()
 * stores the clamped offset, and Direction() derives the values from that offset until release.
 */
#include "engine/input/Joystick.h"

#include "engine/core/Log.h"

namespace eng::input {

void FixedJoystick::SetRect(Vec2 center, float radius) {
  // The negated test also refuses NaN, which radius <= 0 would let through.
  if (!(radius > 0)) {
    Log::Warning("Joystick: radius must be positive; the joystick is off until it is");
    radius = 0;
    ResetJoystick();
  }
  center_ = center;
  radius_ = radius;
}

bool FixedJoystick::PointerDown(int64_t pointerId, Vec2 pos) {
  if (held_ || radius_ <= 0 || glm::length(pos - center_) > radius_) return false;
  held_ = true;
  pointer_ = pointerId;
  Follow(pos);
  return true;
}

void FixedJoystick::PointerMove(int64_t pointerId, Vec2 pos) {
  if (held_ && pointerId == pointer_) Follow(pos);
}

void FixedJoystick::PointerUp(int64_t pointerId) {
  if (held_ && pointerId == pointer_) ResetJoystick();
}

void FixedJoystick::ResetJoystick() {
  held_ = false;
  pointer_ = 0;
  offset_ = Vec2(0, 0);
}

void FixedJoystick::Follow(Vec2 pos) {
  Vec2 off = pos - center_;
  float len = glm::length(off);
  if (len > radius_) off *= radius_ / len;
  offset_ = off;
}

Vec2 FixedJoystick::Direction() const {
  if (!held_ || radius_ <= 0) return Vec2(0, 0);
  // Screen y grows downward, so it is flipped: 50 pixels above the centre with radius 100 gives
  // (0, 0.5).
  Vec2 v(offset_.x / radius_, -offset_.y / radius_);
  if (glm::length(v) <= deadZone) return Vec2(0, 0);
  return v;
}

}  // namespace eng::input
