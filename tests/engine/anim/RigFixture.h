/*
 * Builds a test figure out of bare joints and steps it through time for the rig tests. `SetUp`
 * creates the skeleton first, then the rig, then the animator, because each looks for the one
 * before it when it is added. Tests then set parameters on `animator` and advance with `Frame` or
 * `Seconds`, which move the person and step the world together.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/anim/ProceduralRig.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/SessionTest.h"

namespace anim_test {

// A bare jointed figure (no meshes) of about 1.75 m: the joint layout the rig expects.
inline eng::GameObject* BuildSkeleton(eng::World& w, eng::GameObject* owner) {
  using eng::Vec3;
  // Positions are relative to the parent, so heights add up along the chain: the shoulder is at
  // 0.95 + 0.05 + 0.43 = 1.43 and the hand at 1.43 - 0.27 - 0.25 = 0.91.
  auto joint = [&](const char* name, eng::GameObject* parent, Vec3 pos) {
    eng::GameObject* g = w.CreateObject(name, parent);
    g->transform()->SetLocalPosition(pos);
    return g;
  };
  auto* root = joint("Root", owner, {0, 0, 0});
  auto* hips = joint("Hips", root, {0, 0.95f, 0});
  auto* spine = joint("Spine", hips, {0, 0.05f, 0});
  joint("Head", spine, {0, 0.5f, 0});
  for (int s = 0; s < 2; ++s) {
    // The left side lies on negative x.
    float x = s == 0 ? -1.f : 1.f;
    const char* side = s == 0 ? "L" : "R";
    auto* ua = joint((std::string("UpperArm") + side).c_str(), spine, {x * 0.215f, 0.43f, 0});
    auto* la = joint((std::string("LowerArm") + side).c_str(), ua, {0, -0.27f, 0});
    joint((std::string("Hand") + side).c_str(), la, {0, -0.25f, 0});
    auto* ul = joint((std::string("UpperLeg") + side).c_str(), hips, {x * 0.09f, -0.04f, 0});
    auto* ll = joint((std::string("LowerLeg") + side).c_str(), ul, {0, -0.415f, 0});
    joint((std::string("Foot") + side).c_str(), ll, {0, -0.415f, 0});
  }
  return root;
}

// One figure with an animator and a rig, stepped at 60 frames a second.
struct RigFixture : SessionTest {
  void SetUp() override {
    person = world().CreateObject("Person");
    BuildSkeleton(world(), person);
    rig = person->AddComponent<eng::ProceduralRig>();
    animator = person->AddComponent<eng::Animator>();
  }
  // Null for a joint that the rig left out.
  eng::Transform* J(eng::RigJoint j) const { return rig->Joint(j); }
  // One frame; the person first moves by `velocity` for the frame.
  void Frame(eng::Vec3 velocity = eng::Vec3(0)) {
    // Moves before the step, so the rig sees this frame's displacement when it poses.
    person->transform()->SetPosition(person->transform()->position() + velocity * kDt);
    world().Step(kDt);
  }
  void Seconds(float s, eng::Vec3 velocity = eng::Vec3(0)) {
    // Adding 0.5 rounds to the nearest whole frame. Otherwise a quotient just under 72 for 1.2 s
    // would be cut to 71.
    for (int i = 0, n = int(s / kDt + 0.5f); i < n; ++i) Frame(velocity);
  }

  static constexpr float kDt = 1.f / 60;
  eng::GameObject* person = nullptr;
  eng::ProceduralRig* rig = nullptr;
  eng::Animator* animator = nullptr;
};

}  // namespace anim_test
