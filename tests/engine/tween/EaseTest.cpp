#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

using namespace eng::tween;

namespace {
bool Monotonic(Ease e) {
  switch (e) {
    case Ease::InBack: case Ease::OutBack: case Ease::InOutBack:
    case Ease::InElastic: case Ease::OutElastic:
    case Ease::InBounce: case Ease::OutBounce: case Ease::InOutBounce:
      return false;
    default: return true;
  }
}
}  // namespace

TEST(EaseTest, EveryEaseStartsAtZeroEndsAtOneAndMonotonicOnesNeverGoBack) {
  for (Ease e : kAllEases) {
    SCOPED_TRACE(EaseName(e));
    EXPECT_EQ(Evaluate(e, 0.f), 0.f);
    EXPECT_EQ(Evaluate(e, 1.f), 1.f);
    // Continuous at both ends: no jump right after the start or right before the end.
    EXPECT_NEAR(Evaluate(e, 1e-4f), 0.f, 0.01f);
    EXPECT_NEAR(Evaluate(e, 1.f - 1e-4f), 1.f, 0.01f);
    if (!Monotonic(e)) continue;
    float prev = 0;
    for (int i = 1; i <= 1000; ++i) {
      float v = Evaluate(e, i / 1000.f);
      ASSERT_GE(v, prev - 1e-6f) << "at " << i / 1000.f;
      ASSERT_LE(v, 1.f + 1e-6f);
      prev = v;
    }
  }
}

TEST(EaseTest, ShapesThatGameCodeReliesOn) {
  // Symmetric in-out curves pass the middle at one half.
  for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutBack,
                 Ease::InOutBounce, Ease::InOutExpo})
    EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-5f) << EaseName(e);
  // OutBack overshoots by about 10% (overshoot 1.70158), InBack dips below the start.
  float maxOut = 0, minIn = 0;
  for (int i = 0; i <= 1000; ++i) {
    maxOut = std::max(maxOut, Evaluate(Ease::OutBack, i / 1000.f));
    minIn = std::min(minIn, Evaluate(Ease::InBack, i / 1000.f));
  }
  EXPECT_NEAR(maxOut, 1.1f, 0.005f);
  EXPECT_NEAR(minIn, -0.1f, 0.005f);
  // OutBounce touches 1 at its bounces and never leaves [0, 1].
  for (int i = 0; i <= 1000; ++i) {
    float v = Evaluate(Ease::OutBounce, i / 1000.f);
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f + 1e-6f);
  }
  EXPECT_NEAR(Evaluate(Ease::OutBounce, 1.f / 2.75f), 1.f, 1e-5f);
  EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
  EXPECT_NEAR(Evaluate(Ease::InCubic, 0.5f), 0.125f, 1e-6f);
}

TEST(EaseTest, ProgressOutsideTheRangeIsClamped) {
  for (Ease e : kAllEases) {
    EXPECT_EQ(Evaluate(e, -0.5f), 0.f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, 3.f), 1.f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, NAN), 0.f) << EaseName(e);
  }
}
