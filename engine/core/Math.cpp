/*
 * Turns rotations and directions into degree angles and back, following the axis conventions of
 * Math.h. Each function works from its arguments alone, so nothing is shared and call order is
 * free. Trigonometry runs in radians and is scaled to degrees on the way out.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace eng::math {

Vec3 ToEuler(const Quat& qIn) {
  // Inverse of q = qy * qx * qz.
  Quat q = glm::normalize(qIn);
  Mat4 m = glm::mat4_cast(q);
  // m[col][row]
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  // At a pitch near 90 degrees the Y and Z turns share one axis and the usual terms shrink to
  // zero, so the whole turn goes to y.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float d) {
    d = std::fmod(d, 360.f);
    if (d < 0) d += 360.f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 as a float; this brings it to
    // 0.
    if (d >= 360.f) d -= 360.f;
    return d;
  };
  return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& upHint) {
  float len = glm::length(forward);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  Vec3 f = forward / len;
  Vec3 r = glm::cross(upHint, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, -1), f);  // looking straight up/down
  // Still zero when both forward and upHint lie along Z.
  if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float DeltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.f);
  // From 350 to 10 the remainder is -340, which becomes 20; -180 becomes 180.
  if (d > 180.f) d -= 360.f;
  if (d <= -180.f) d += 360.f;
  return d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Angle(const Vec3& a, const Vec3& b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-12f || lb < 1e-12f) return 0;
  float c = std::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f);
  return std::acos(c) * kRad2Deg;
}

double RoundHalfEven(double v) { return std::nearbyint(v); }

float Yaw(const Quat& q) {
  Vec3 f = q * Vec3(0, 0, 1);
  return std::atan2(f.x, f.z) * kRad2Deg;
}

}  // namespace eng::math
