/*
 * Starts a tween on a transform, steps frames of 1/60 s and checks both the motion on the way and
 * the resting value. Positions and scales written directly are compared exactly at the end, so a
 * finished tween has to land on its target and not merely near it; rotations and values that pass
 * through a parent get a tolerance. Several tests chain tweens on the same transform, each
 * starting from where the last one left it, so the order of the blocks matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TweenFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using namespace eng;
using namespace eng::tween;
using tween_test::AngleBetween;
using tween_test::ExpectNear;

namespace {
struct TransformTweenTest : tween_test::TweenFixture {};
}  // namespace

TEST_F(TransformTweenTest, JumpArcsAboveTheLineAndLandsExactly) {
  struct Case {
    int jumps;
    Ease ease;
  };
  for (Case c : {Case{1, Ease::Linear}, Case{3, Ease::Linear}, Case{2, Ease::OutQuad}}) {
    SCOPED_TRACE(testing::Message() << c.jumps << " jumps, " << EaseName(c.ease));
    Fresh();
    t->SetPosition(Vec3(0));
    const Vec3 end(4, 1, -2);
    const float power = 2;
    Jump(t, end, power, c.jumps, 1.f).SetEase(c.ease);
    float highest = 0, lowest = 1e9f, lastX = 0;
    // Entry f - 1 belongs to frame f: with 3 jumps the first landing is at index 60 * 1 / 3 - 1 =
    // 19, which is frame 20.
    std::vector<float> above;  // height over the straight line from start to end, per frame
    for (int f = 1; f <= 60; ++f) {
      Frames(1);
      Vec3 p = t->position();
      // The line rises evenly with time even under OutQuad, so the ease must not shift the height.
      // With 2 jumps, an eased rise would stand at 0.75 on frame 30 instead of 0.5 and fail the
      // touchdown check.
      float h = p.y - end.y * (f / 60.f);
      above.push_back(h);
      highest = std::max(highest, h);
      if (f < 60) lowest = std::min(lowest, h);
      EXPECT_GE(p.x, lastX);
      lastX = p.x;
    }
    EXPECT_EQ(t->position(), end);
    EXPECT_NEAR(highest, power, 0.02f);
    EXPECT_GE(lowest, -1e-4f);  // never dips below the line
    // Between hops it touches down on the line.
    for (int k = 1; k < c.jumps; ++k) EXPECT_NEAR(above[size_t(60 * k / c.jumps - 1)], 0.f, 1e-4f);
  }
}

TEST_F(TransformTweenTest, PunchSpringsAroundTheStartAndEndsOnIt) {
  t->SetLocalScale(Vec3(2, 1, 1));
  PunchScale(t, Vec3(0.5f), 0.5f);
  float most = 0;
  for (int f = 0; f < 30; ++f) {
    Frames(1);
    // The distance from the start as a share of the punch's length, so the check below asks for at
    // least one swing of over three quarters of the punch.
    if (f < 29) most = std::max(most, glm::length(t->localScale() - Vec3(2, 1, 1)) / glm::length(Vec3(0.5f)));
  }
  EXPECT_GT(most, 0.75f);
  EXPECT_EQ(t->localScale(), Vec3(2, 1, 1));

  // Elasticity 0: it only ever springs towards the punch, never back past the start.
  t->SetLocalPosition(Vec3(1, 0, 0));
  PunchPosition(t, Vec3(0, 1, 0), 0.5f, 6, 0.f);
  float lowest = 1;
  for (int f = 0; f < 30; ++f) {
    Frames(1);
    lowest = std::min(lowest, t->localPosition().y);
  }
  EXPECT_GE(lowest, 0.f);
  EXPECT_EQ(t->localPosition(), Vec3(1, 0, 0));
}

TEST_F(TransformTweenTest, ShakeRotationReturnsToTheStartAndReplaysWithTheSameSeed) {
  const Quat start = math::Euler(0, 30, 0);
  auto run = [&](uint64_t seed) {
    // Seeding and resetting the rotation before each run gives both runs with seed 11 the same
    // start, which the exact comparison of their frames depends on.
    Random::Seed(seed);
    t->SetLocalRotation(start);
    ShakeRotation(t, 0.5f, 30.f);
    std::vector<Quat> frames;
    for (int f = 0; f < 30; ++f) {
      Frames(1);
      frames.push_back(t->localRotation());
    }
    return frames;
  };
  auto a = run(11);
  float most = 0;
  for (auto& q : a) most = std::max(most, AngleBetween(q, start));
  EXPECT_GT(most, 5.f);
  EXPECT_LT(AngleBetween(a.back(), start), 1e-3f);
  EXPECT_FALSE(Tweens::IsTweening(t));

  auto b = run(11);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "frame " << i;
  auto c = run(12);
  EXPECT_NE(a[10], c[10]);

  t->SetLocalPosition(Vec3(0, 1, 0));
  ShakePosition(t, 0.25f, Vec3(0.2f, 0, 0.2f));
  // The shake lasts 15 frames: 8 stop in the middle of it, and 8 more go one past its end.
  Frames(8);
  EXPECT_GT(glm::length(t->localPosition() - Vec3(0, 1, 0)), 1e-3f);
  Frames(8);
  EXPECT_EQ(t->localPosition(), Vec3(0, 1, 0));
}

TEST_F(TransformTweenTest, RotateTakesTheShortWayUnlessAskedForEulerTurns) {
  // 350 degrees is the same heading as -10, so the short way covers 20 degrees through 0 and stays
  // within 10 of it. The long way would pass through 180 and fail on the yaw limit.
  t->SetRotation(math::Euler(0, 350, 0));
  Rotate(t, Vec3(0, 10, 0), 1.f);
  for (int f = 0; f < 60; ++f) {
    Frames(1);
    ASSERT_LE(std::fabs(math::Yaw(t->rotation())), 10.01f) << "frame " << f;
    if (f == 29) {
      EXPECT_NEAR(math::Yaw(t->rotation()), 0.f, 0.05f);
    }
  }
  EXPECT_LT(AngleBetween(t->rotation(), math::Euler(0, 10, 0)), 1e-3f);

  // A full turn on the spot (a revolving door, a coin spin).
  t->SetLocalRotation(Quat(1, 0, 0, 0));
  // A full turn ends in the orientation it began with, so a shortest-way rotation would not move
  // at all; EulerDelta interpolates the angle itself.
  LocalRotate(t, Vec3(0, 360, 0), 1.f, RotateMode::EulerDelta).SetRelative();
  Seconds(0.25f);
  EXPECT_NEAR(math::Yaw(t->localRotation()), 90.f, 0.05f);
  Seconds(0.5f);
  EXPECT_NEAR(std::fabs(math::Yaw(t->localRotation())), 270.f - 180.f, 0.05f);  // -90
  Seconds(0.25f);
  EXPECT_LT(AngleBetween(t->localRotation(), Quat(1, 0, 0, 0)), 1e-3f);

  Rotate(t, math::Euler(90, 0, 0), 0.5f);
  Seconds(0.5f);
  // At 90 degrees of pitch, yaw and roll turn about the same axis and cannot be told apart, so the
  // whole rotation is compared rather than its angles.
  EXPECT_LT(AngleBetween(t->rotation(), math::Euler(90, 0, 0)), 1e-3f);
}

TEST_F(TransformTweenTest, LookAtFacesThePointWithOrWithoutPitch) {
  t->SetPosition(Vec3(1, 0, 1));
  LookAt(t, Vec3(6, 3, 6), 0.5f, true);
  Seconds(0.5f);
  // The target lies at (5, 3, 5) from the transform. The flag drops the height, leaving (5, 0, 5),
  // which normalizes to the same direction as (1, 0, 1).
  ExpectNear(t->forward(), glm::normalize(Vec3(1, 0, 1)));
  LookAt(t, Vec3(6, 3, 6), 0.5f);
  Seconds(0.5f);
  ExpectNear(t->forward(), glm::normalize(Vec3(5, 3, 5)));
}

TEST_F(TransformTweenTest, PathGoesThroughEveryPointAtAnEvenSpeed) {
  const std::vector<Vec3> points{{2, 0, 0}, {2, 1, 2}, {0, 0, 2}};
  Path(t, points, 3.f);
  // The path begins at the current position, which is not among the points, so the trail records
  // it before the first frame.
  std::vector<Vec3> trail{t->position()};
  for (int f = 0; f < 180; ++f) {
    Frames(1);
    trail.push_back(t->position());
  }
  EXPECT_EQ(trail.back(), points.back());
  for (const Vec3& p : points) {
    float nearest = 1e9f;
    for (const Vec3& q : trail) nearest = std::min(nearest, glm::length(q - p));
    // The trail has one sample per frame, and a point may be passed between two of them, hence the
    // tolerance.
    EXPECT_LT(nearest, 0.03f) << p.x << "," << p.y << "," << p.z;
  }
  float shortest = 1e9f, longest = 0;
  for (size_t i = 1; i < trail.size(); ++i) {
    float step = glm::length(trail[i] - trail[i - 1]);
    shortest = std::min(shortest, step);
    longest = std::max(longest, step);
  }
  // Also catches a stall: a frame without movement makes the shortest step 0 and the ratio
  // infinite.
  EXPECT_LT(longest / shortest, 1.25f);

  // Straight segments: halfway in time is halfway in length.
  t->SetPosition(Vec3(0));
  // Two legs of length 4, so half the time ends exactly on the corner.
  Path(t, {{4, 0, 0}, {4, 0, 4}}, 1.f, PathType::Linear);
  Seconds(0.5f);
  ExpectNear(t->position(), Vec3(4, 0, 0), 1e-3f);
  Seconds(0.5f);
  EXPECT_EQ(t->position(), Vec3(4, 0, 4));
}

TEST_F(TransformTweenTest, WorldAndLocalTweensUnderAParent) {
  GameObject* shelf = world().CreateObject("Shelf");
  shelf->transform()->SetPosition(Vec3(10, 0, 0));
  shelf->transform()->SetRotation(math::Euler(0, 90, 0));
  shelf->transform()->SetLocalScale(Vec3(2));
  GameObject* pack = world().CreateObject("Pack", shelf);
  Transform* p = pack->transform();
  Move(p, Vec3(1, 2, 3), 0.5f);
  Seconds(0.5f);
  ExpectNear(p->position(), Vec3(1, 2, 3));
  LocalMove(p, Vec3(0, 1, 0), 0.5f);
  Seconds(0.5f);
  ExpectNear(p->localPosition(), Vec3(0, 1, 0));
  // The parent doubles the local height of 1 to 2, its turn about Y leaves that unchanged, and its
  // position adds 10 in X.
  ExpectNear(p->position(), Vec3(10, 2, 0));
  LocalJump(p, Vec3(1, 0, 0), 0.5f, 1, 0.5f);
  Seconds(0.5f);
  EXPECT_EQ(p->localPosition(), Vec3(1, 0, 0));

  // One axis only: the others stay under game control.
  MoveY(t, 5.f, 0.5f);
  Seconds(0.25f);
  // Moves X and Z in mid-tween and passes Y through. A tween that wrote back the whole position it
  // had stored at its start would undo this.
  t->SetPosition(Vec3(7, t->position().y, -1));
  Seconds(0.25f);
  EXPECT_EQ(t->position(), Vec3(7, 5, -1));

  Scale(t, 0.5f, 0.25f);
  Seconds(0.25f);
  EXPECT_EQ(t->localScale(), Vec3(0.5f));
}
