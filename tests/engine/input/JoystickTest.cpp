/*
 * Checks how a FixedJoystick turns a pointer position into a direction and a handle offset.
 * SetRect gives it a centre and radius, PointerDown claims it for one pointer id, PointerMove with
 * that id drives it, and PointerUp or ResetJoystick frees and recentres it. The direction is the
 * offset from the centre divided by the radius, limited to length 1, with y negated so that up is
 * positive.
 */
#include "engine/input/Joystick.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/support/SessionTest.h"

using namespace eng;
using namespace eng::input;

namespace {

class JoystickTest : public SessionTest {
 protected:
  void SetUp() override {
    stick.SetRect({100, 100}, 50);
  }
  FixedJoystick stick;
};

TEST_F(JoystickTest, ValuesFollowThePointerClampedWithDeadZone) {
  struct Case {
    Vec2 pointer;
    float horizontal, vertical;
    Vec2 handle;
  } cases[] = {
      {{100, 100}, 0, 0, {0, 0}},
      {{125, 100}, 0.5f, 0, {25, 0}},
      {{100, 75}, 0, 0.5f, {0, -25}},     // screen up is +1
      {{75, 125}, -0.5f, -0.5f, {-25, 25}},
      {{104, 102}, 0, 0, {4, 2}},         // under 0.1 of the radius: inside the dead zone
      {{106, 100}, 0.12f, 0, {6, 0}},     // just outside: not rescaled
      {{300, 100}, 1, 0, {50, 0}},        // clamped to the rim
      {{100, 400}, 0, -1, {0, 50}},
      {{400, 500}, 0.6f, -0.8f, {30, 40}},
  };
  for (const Case& c : cases) {
    FixedJoystick j;
    j.SetRect({100, 100}, 50);
    // Pressed away from every tested position, so the values below must come from PointerMove. For
    // (400, 500) the offset (300, 400) has length 500 and is cut to (30, 40), giving 0.6 and -0.8.
    // For (104, 102) the length is about 4.5 of 50, so the value is zero although the handle still
    // moves.
    ASSERT_TRUE(j.PointerDown(1, {110, 100}));
    j.PointerMove(1, c.pointer);
    EXPECT_NEAR(j.Horizontal(), c.horizontal, 1e-5f) << c.pointer.x << "," << c.pointer.y;
    EXPECT_NEAR(j.Vertical(), c.vertical, 1e-5f) << c.pointer.x << "," << c.pointer.y;
    EXPECT_NEAR(j.HandleOffset().x, c.handle.x, 1e-4f);
    EXPECT_NEAR(j.HandleOffset().y, c.handle.y, 1e-4f);
    EXPECT_EQ(j.Direction(), Vec2(j.Horizontal(), j.Vertical()));
  }
}

TEST_F(JoystickTest, OnlyAPressInsideTakesItAndOnlyThatPointerDrivesIt) {
  // 51 from the centre, just past the radius of 50.
  EXPECT_FALSE(stick.PointerDown(1, {151, 100}));
  EXPECT_FALSE(stick.IsPointerDown());

  ASSERT_TRUE(stick.PointerDown(2, {130, 100}));
  EXPECT_TRUE(stick.IsPointerDown());
  EXPECT_FLOAT_EQ(stick.Horizontal(), 0.6f) << "the handle jumps to the press";
  EXPECT_FALSE(stick.PointerDown(3, {100, 100})) << "a second finger cannot take it";

  stick.PointerMove(3, {50, 100});
  stick.PointerUp(3);
  EXPECT_FLOAT_EQ(stick.Horizontal(), 0.6f);
  EXPECT_TRUE(stick.IsPointerDown());

  stick.PointerMove(2, {100, 60});
  EXPECT_FLOAT_EQ(stick.Vertical(), 0.8f);
  stick.PointerUp(2);
  EXPECT_FALSE(stick.IsPointerDown());
  EXPECT_EQ(stick.Direction(), Vec2(0, 0));
  EXPECT_EQ(stick.HandleOffset(), Vec2(0, 0));
  EXPECT_TRUE(stick.PointerDown(3, {100, 100}));
}

TEST_F(JoystickTest, ResetReleasesAndTheDeadZoneIsAdjustable) {
  ASSERT_TRUE(stick.PointerDown(1, {120, 100}));
  // The dead zone is applied when the value is read, so changing it acts without a new move: the
  // offset 20 / 50 = 0.4 reads as 0 under 0.5 and returns at 0.
  stick.deadZone = 0.5f;
  EXPECT_EQ(stick.Horizontal(), 0);
  stick.deadZone = 0;
  EXPECT_FLOAT_EQ(stick.Horizontal(), 0.4f);
  stick.ResetJoystick();
  EXPECT_FALSE(stick.IsPointerDown());
  EXPECT_EQ(stick.Horizontal(), 0);
  stick.PointerMove(1, {150, 100});
  EXPECT_EQ(stick.Horizontal(), 0) << "a reset joystick ignores the old pointer";
}

TEST_F(JoystickTest, ZeroRadiusIsRefused) {
  LogCapture log;
  FixedJoystick j;
  j.SetRect({0, 0}, 0);
  // The press is exactly on the centre and still refused, since a zero radius gives nothing to
  // divide an offset by.
  EXPECT_FALSE(j.PointerDown(1, {0, 0}));
  EXPECT_EQ(j.Direction(), Vec2(0, 0));
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

}  // namespace
