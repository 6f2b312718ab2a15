#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "tests/support/SessionTest.h"

namespace tween_test {

// A world with the tween service installed and one object to animate.
struct TweenFixture : SessionTest {
  void SetUp() override {
    eng::Random::Seed(7);
    box = world().CreateObject("Box");
    t = box->transform();
  }
  // A fresh session with a fresh box (one per case of a table).
  void Fresh() {
    NewSession();
    SetUp();
  }
  void Frames(int n, float dt = 1.f / 60) { Step(n, dt); }
  // Steps until `seconds` of game time have passed (rounded to whole frames).
  void Seconds(float seconds, float dt = 1.f / 60) { Frames(int(seconds / dt + 0.5f), dt); }

  eng::GameObject* box = nullptr;
  eng::Transform* t = nullptr;
};

inline void ExpectNear(const eng::Vec3& a, const eng::Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
// Angle between two rotations in degrees.
inline float AngleBetween(const eng::Quat& a, const eng::Quat& b) {
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return 2.f * std::acos(std::min(1.f, d)) * eng::math::kRad2Deg;
}

}  // namespace tween_test
