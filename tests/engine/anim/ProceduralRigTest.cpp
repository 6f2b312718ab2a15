/*
 * Steps a jointed figure frame by frame and checks where the procedural rig puts its joints. Tests
 * set Animator parameters, move the person through the fixture, and then read joint positions, the
 * walk phase or layer weights. Most limits follow from the skeleton's offsets or from the frame
 * rate of 60 a second, so changing either means working them out again. Smoothness is judged by
 * comparing joint positions between neighbouring frames, which catches jumps that a look at the
 * final pose would miss.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "RigFixture.h"
#include "tests/support/SessionTest.h"

using anim_test::RigFixture;
using eng::RigJoint;
using eng::RigLayer;
using eng::Vec3;

namespace {

constexpr int kJoints = int(RigJoint::Count);

// World positions, indexed by joint number. Each joint is dereferenced, so this needs a rig with
// none of them left out.
std::array<Vec3, kJoints> JointPositions(const eng::ProceduralRig& rig) {
  std::array<Vec3, kJoints> out{};
  for (int i = 0; i < kJoints; ++i) out[i] = rig.Joint(RigJoint(i))->position();
  return out;
}
// The largest distance a single joint moved, so one joint that jumps is not averaged away by the
// others.
float MaxMove(const std::array<Vec3, kJoints>& a, const std::array<Vec3, kJoints>& b) {
  float m = 0;
  for (int i = 0; i < kJoints; ++i) m = std::max(m, glm::length(a[i] - b[i]));
  return m;
}
// Phase travelled between two readings, unwrapped (it runs forward less than a cycle a frame).
float PhaseStep(float before, float after) {
  // From 0.95 to 0.02 the difference is -0.93, which becomes 0.07 forward. From 0.02 to 0.98 it is
  // 0.96, which becomes 0.04 backward, so a slip back is not mistaken for nearly a whole cycle.
  float d = after - before;
  if (d < -0.5f) d += 1;
  if (d > 0.5f) d -= 1;
  return d;
}

TEST_F(RigFixture, BindsEveryJointOfTheLayout) {
  ASSERT_TRUE(rig->IsBound());
  for (int i = 0; i < kJoints; ++i) {
    ASSERT_NE(rig->Joint(RigJoint(i)), nullptr) << eng::RigJointName(RigJoint(i));
    EXPECT_EQ(rig->Joint(RigJoint(i))->gameObject()->name(), eng::RigJointName(RigJoint(i)));
  }
  // Follows from the skeleton: the hips at 0.95 less the 0.04 drop to the upper leg give 0.91, and
  // two leg segments of 0.415 give 0.83.
  EXPECT_NEAR(rig->hipHeight(), 0.91f, 1e-4f);
  EXPECT_NEAR(rig->legLength(), 0.83f, 1e-4f);
  EXPECT_EQ(animator->poseDriver(), rig);
}

// The input stays at 0.8 while the real speed changes, so the cycle length is the same in each
// round and only the distance differs. In 120 frames, or 2 s, the person covers 1.2 m at 0.6 m/s
// and 3.6 m at 1.8 m/s, and the phase must grow in proportion.
TEST_F(RigFixture, WalkPhaseAdvancesWithDistanceNotTime) {
  animator->SetFloat("MovementInput", 0.8f);
  Seconds(1.f, {0, 0, 1.2f});  // get going
  for (float speed : {0.6f, 1.2f, 1.8f}) {
    SCOPED_TRACE(speed);
    float travelled = 0, before = rig->walkPhase();
    Vec3 start = person->transform()->position();
    for (int i = 0; i < 120; ++i) {
      Frame({0, 0, speed});
      travelled += PhaseStep(before, rig->walkPhase());
      before = rig->walkPhase();
    }
    float distance = glm::length(person->transform()->position() - start);
    EXPECT_NEAR(travelled, distance / rig->CycleLength(0.8f), 0.02f);
    EXPECT_NEAR(rig->gaitWeight(), 1.f, 0.01f);
  }
  // A longer stride for a brisker walk.
  EXPECT_GT(rig->CycleLength(1.f), rig->CycleLength(0.4f) * 1.3f);
}

TEST_F(RigFixture, NoInputMeansNoStepsEvenWhenPushedAlong) {
  Seconds(0.5f);
  // Taken relative to the person, so the later comparison is not disturbed by the 2 m the body is
  // pushed.
  Vec3 footOffset = J(RigJoint::FootL)->position() - person->transform()->position();
  Seconds(2.f, {0, 0, 1.f});
  EXPECT_EQ(rig->walkPhase(), 0.f);
  EXPECT_EQ(rig->gaitWeight(), 0.f);
  Vec3 now = J(RigJoint::FootL)->position() - person->transform()->position();
  EXPECT_LT(glm::length(now - footOffset), 0.01f) << "the feet stay under the body";
  // The height of a standing foot joint: 0.95 - 0.04 - 0.415 - 0.415 = 0.08.
  EXPECT_NEAR(J(RigJoint::FootL)->position().y, 0.08f, 0.005f);
}

TEST_F(RigFixture, PlantedFootDoesNotSlideWhileTheBodyWalksOn) {
  animator->SetFloat("MovementInput", 0.8f);
  Seconds(2.f, {0, 0, 1.3f});
  // Over two full cycles, the left foot's ground position during the middle of each stance.
  std::vector<std::vector<Vec3>> stances(1);
  float prev = rig->walkPhase();
  for (int i = 0; i < 240; ++i) {
    Frame({0, 0, 1.3f});
    float ph = rig->walkPhase();
    // A falling phase means it has wrapped into a new cycle, so a new list begins. The lists
    // before the first wrap and after the last one may cover only part of a stance.
    if (ph < prev) stances.emplace_back();
    prev = ph;
    // The margins at both ends keep landing and lift-off out of the samples, as the foot may move
    // there.
    if (ph > 0.05f && ph < 0.45f) stances.back().push_back(J(RigJoint::FootL)->position());
  }
  int checked = 0;
  for (auto& s : stances) {
    // Too few samples to say anything about sliding. `checked` makes sure that this does not skip
    // everything.
    if (s.size() < 5) continue;
    ++checked;
    for (auto& p : s) {
      // The body moves 1.3 / 60, about 0.022 m, each frame, so a foot carried along with it would
      // break the 0.01 limit within a single frame.
      EXPECT_NEAR(p.z, s.front().z, 0.01f);
      EXPECT_NEAR(p.x, s.front().x, 0.01f);
      EXPECT_NEAR(p.y, 0.08f, 0.02f);
    }
  }
  EXPECT_GE(checked, 2);
  // And the swinging foot is lifted clear at some point.
  float maxY = 0;
  for (int i = 0; i < 60; ++i) {
    Frame({0, 0, 1.3f});
    maxY = std::max(maxY, J(RigJoint::FootR)->position().y);
  }
  // Well above the 0.08 of a planted foot, so the tolerance allowed during stance cannot account
  // for it.
  EXPECT_GT(maxY, 0.12f);
}

TEST_F(RigFixture, BlockedWalkerBringsItsLegsTogether) {
  animator->SetFloat("MovementInput", 0.8f);
  Seconds(1.f, {0, 0, 1.2f});
  ASSERT_GT(rig->gaitWeight(), 0.9f);
  Seconds(1.5f);  // input still on, but going nowhere
  EXPECT_LT(rig->gaitWeight(), 0.02f);
  // Measured along the walking direction only, since the legs are set apart sideways by the
  // skeleton.
  float dz = J(RigJoint::FootL)->position().z - J(RigJoint::FootR)->position().z;
  EXPECT_LT(std::fabs(dz), 0.03f);
}

TEST_F(RigFixture, IkPutsHandsAndFeetOnTheirTargets) {
  animator->SetBool("IsCarrying", true);
  animator->SetFloat("MovementInput", 0.8f);
  Seconds(1.5f, {0, 0, 1.f});
  const eng::RigPose& p = rig->lastPose();
  eng::Mat4 spine = J(RigJoint::Spine)->LocalToWorld();
  eng::Mat4 root = J(RigJoint::Root)->LocalToWorld();
  for (int s = 0; s < 2; ++s) {
    // The pose keeps hand targets in the spine's space and foot targets in the root's. The 1 in
    // the fourth component makes the matrix apply its translation too.
    Vec3 hand = Vec3(spine * eng::Vec4(p.hand[s], 1));
    EXPECT_LT(glm::length(J(s ? RigJoint::HandR : RigJoint::HandL)->position() - hand), 1e-3f);
    Vec3 foot = Vec3(root * eng::Vec4(p.foot[s], 1));
    Vec3 got = J(s ? RigJoint::FootR : RigJoint::FootL)->position();
    EXPECT_LT(std::hypot(got.x - foot.x, got.z - foot.z), 1e-3f) << "a foot may only rise (heel lift)";
    EXPECT_GE(got.y, foot.y - 1e-3f);
  }
  // Carrying: both hands in front of the chest.
  for (RigJoint h : {RigJoint::HandL, RigJoint::HandR}) {
    Vec3 local = person->transform()->InverseTransformPoint(J(h)->position());
    EXPECT_GT(local.z, 0.2f);
    EXPECT_GT(local.y, 1.0f);
    EXPECT_LT(local.y, 1.35f);
  }
}

// A trigger is set once and its pose runs out by itself; a bool is switched on and has to be
// switched off again.
struct Flip {
  const char* param;
  bool trigger;
};

TEST_F(RigFixture, PosesBlendInAndOutWithoutJumps) {
  const Flip flips[] = {{"IsCarrying", false}, {"IsReaching", false}, {"IsOffering", false},
                        {"IsInteracting", false}, {"IsCooking", false}, {"IsSitting", false},
                        {"Puke", true}};
  for (const Flip& f : flips) {
    SCOPED_TRACE(f.param);
    // A fresh world for each parameter, so no blend left from the last one leaks in. `SetUp` must
    // follow, because the fixture's pointers still refer to the old world.
    NewSession();
    SetUp();
    Seconds(1.f);
    auto rest = JointPositions(*rig);
    auto prev = rest;
    float maxStep = 0, firstStep = 0, maxAway = 0;
    if (f.trigger) animator->SetTrigger(f.param);
    else animator->SetBool(f.param, true);
    // 300 frames are 5 s: a bool is on for the first 2.5 s and off for the rest.
    for (int i = 0; i < 300; ++i) {
      if (!f.trigger && i == 150) animator->SetBool(f.param, false);
      Frame();
      auto now = JointPositions(*rig);
      float step = MaxMove(prev, now);
      // The frames right after a switch on and a switch off are where a missing blend would show
      // as a jump.
      if (i == 0 || (i == 150 && !f.trigger)) firstStep = std::max(firstStep, step);
      maxStep = std::max(maxStep, step);
      maxAway = std::max(maxAway, MaxMove(rest, now));
      prev = now;
    }
    // Without this lower limit, a pose that never appeared would pass the smoothness checks below.
    EXPECT_GT(maxAway, 0.15f) << "the pose shows";
    EXPECT_LT(firstStep, 0.008f) << "starts gently";
    EXPECT_LT(maxStep, 0.05f) << "no pops (3 m/s at most)";
    if (f.trigger) {
      Seconds(1.5f);
      EXPECT_FALSE(rig->IsPuking());
      EXPECT_EQ(rig->LayerWeight(RigLayer::Puke), 0.f);
    }
    EXPECT_LT(MaxMove(rest, JointPositions(*rig)), 0.08f) << "back to standing";
  }
}

TEST_F(RigFixture, PukingBendsOverWithHandsOnTheKnees) {
  animator->SetTrigger("Puke");
  Seconds(1.2f);
  ASSERT_TRUE(rig->IsPuking());
  Vec3 head = person->transform()->InverseTransformPoint(J(RigJoint::Head)->position());
  // Standing, the head joint is at 0.95 + 0.05 + 0.5 = 1.5, so this asks for a drop of at least
  // 0.2.
  EXPECT_LT(head.y, 1.3f);
  EXPECT_GT(head.z, 0.2f);
  for (int s = 0; s < 2; ++s) {
    // The lower leg joint is where the knee bends, so its position is the knee's.
    Vec3 knee = J(s ? RigJoint::LowerLegR : RigJoint::LowerLegL)->position();
    Vec3 hand = J(s ? RigJoint::HandR : RigJoint::HandL)->position();
    EXPECT_LT(glm::length(hand - knee), 0.12f);
  }
}

TEST_F(RigFixture, DyingCollapsesOverAboutASecondAndStaysDown) {
  animator->SetFloat("MovementInput", 0.8f);
  Seconds(1.f, {0, 0, 1.f});
  animator->SetTrigger("Die");
  auto prev = JointPositions(*rig);
  float maxStep = 0;
  for (int i = 0; i < 90; ++i) {
    Frame();
    // Index 12 is the thirteenth frame, about 0.22 s after the trigger.
    if (i == 12) {
      EXPECT_GT(J(RigJoint::Head)->position().y, 1.2f) << "not yet fallen at 0.2 s";
    }
    auto now = JointPositions(*rig);
    maxStep = std::max(maxStep, MaxMove(prev, now));
    prev = now;
  }
  EXPECT_TRUE(rig->IsDead());
  // Looser than the limit for ordinary poses, since a falling body moves fast, but still tight
  // enough to catch a body that snaps to the floor.
  EXPECT_LT(maxStep, 0.2f);
  for (int i = 0; i < kJoints; ++i) EXPECT_LT(prev[i].y, 0.45f) << eng::RigJointName(RigJoint(i));
  // Further triggers and walking do not get a dead person up.
  animator->SetTrigger("Puke");
  Seconds(2.f, {0, 0, 1.f});
  EXPECT_LT(J(RigJoint::Head)->position().y, 0.45f);
  // Brought back from a pool: standing again.
  person->SetActive(false);
  person->SetActive(true);
  // Read before another frame runs: switching the object off and on is itself what clears the
  // death.
  EXPECT_FALSE(rig->IsDead());
  Seconds(0.5f);
  EXPECT_GT(J(RigJoint::Head)->position().y, 1.4f);
}

TEST_F(RigFixture, HeadTurnsTowardsALookTarget) {
  Seconds(0.5f);
  rig->SetLookTarget(person->transform()->position() + Vec3(3, 1.6f, 1));
  Seconds(1.f);
  Vec3 fwd = J(RigJoint::Head)->forward();
  // Looking straight at the target would give about 0.95, so 0.6 leaves room for a head that turns
  // only part of the way.
  EXPECT_GT(fwd.x, 0.6f);
  rig->ClearLookTarget();
  Seconds(1.5f);
  EXPECT_LT(J(RigJoint::Head)->forward().x, 0.45f);
}

// "MovementInput" is never set here, so a rig still reading the default name would not walk.
TEST_F(RigFixture, RenamedWalkParameterDrivesTheLegs) {
  rig->walkParameter = "Speed";
  animator->SetFloat("Speed", 1.f);
  Seconds(1.f, {0, 0, 1.4f});
  EXPECT_GT(rig->gaitWeight(), 0.9f);
  EXPECT_NE(rig->walkPhase(), 0.f);
}

using ProceduralRigBindTest = SessionTest;

TEST_F(ProceduralRigBindTest, AMisplacedJointIsLeftOutAndReported) {
  auto* person = world().CreateObject("Person");
  anim_test::BuildSkeleton(world(), person);
  // A hand hung from the spine instead of the forearm.
  person->FindDeepChild("HandL")->SetParent(person->FindDeepChild("Spine"));
  // The capture has to start before the rig is added, because that is when the joints are bound
  // and the complaint is logged.
  eng::LogCapture log;
  auto* rig = person->AddComponent<eng::ProceduralRig>();
  EXPECT_TRUE(rig->IsBound());
  EXPECT_EQ(rig->Joint(RigJoint::HandL), nullptr);
  EXPECT_NE(rig->Joint(RigJoint::HandR), nullptr);
  EXPECT_TRUE(log.Contains("\"HandL\" is not a child of \"LowerArmL\""));
  auto* a = person->AddComponent<eng::Animator>();
  a->SetBool("IsCarrying", true);
  for (int i = 0; i < 30; ++i) world().Step(1.f / 60);  // poses what it has
  // The right hand hangs at z = 0 in the bare skeleton, so being in front shows that the carry
  // pose still reaches the intact arm.
  EXPECT_GT(person->FindDeepChild("HandR")->transform()->position().z, 0.1f);

  auto* empty = world().CreateObject("Nobody");
  // One misplaced joint leaves the rig bound, whereas an object with no skeleton at all does not
  // bind.
  EXPECT_FALSE(empty->AddComponent<eng::ProceduralRig>()->IsBound());
}

}  // namespace
