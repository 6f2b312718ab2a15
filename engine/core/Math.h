#pragma once
// World conventions: Y is up, +Z is forward, +X is right (a left-handed frame, as in most game
// runtimes). Angles in data and in game code are degrees; rotations are quaternions.
// Euler angles apply Z first, then X, then Y (roll, pitch, yaw), so yaw is a turn about +Y that
// takes +Z towards +X.
#define GLM_FORCE_DEPTH_ZERO_TO_ONE_OFF
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>
#include <string>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Vec2i = glm::ivec2;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  static Color Hex(unsigned rgb, float a = 1.f) {
    return {((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f, a};
  }
  Vec4 v4() const { return {r, g, b, a}; }
  bool operator==(const Color&) const = default;
};

namespace math {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;

inline Vec3 Forward() { return {0, 0, 1}; }
inline Vec3 Right() { return {1, 0, 0}; }
inline Vec3 Up() { return {0, 1, 0}; }

inline Quat Euler(float xDeg, float yDeg, float zDeg) {
  Quat qx = glm::angleAxis(xDeg * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(yDeg * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(zDeg * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}
inline Quat Euler(const Vec3& deg) { return Euler(deg.x, deg.y, deg.z); }

// Degrees in [0, 360), order as in Euler().
Vec3 ToEuler(const Quat& q);

// Rotation whose forward (+Z) points along `forward` with `up` as close to up as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
inline float MoveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float a, float b);
float LerpAngle(float a, float b, float t);
// Angle between two vectors in degrees.
float Angle(const Vec3& a, const Vec3& b);
// Round half to even, the rounding the number formats expect.
double RoundHalfEven(double v);
// Yaw (degrees about +Y) of a rotation's forward vector.
float Yaw(const Quat& q);

}  // namespace math
}  // namespace eng
