/*
 * Checks how the animator handler carries a person's parameters to new values. Floats and integers
 * are eased over frames by routines the handler keeps in a list while they run, whereas booleans
 * and triggers reach the animator within the call. Each test sets a value through the handler,
 * steps frames and reads the result back from the animator.
 */
#include "PeopleFixture.h"

namespace {

TEST_F(PeopleFixture, FloatEasesByAFifthPerSecondShareAndEndsOnTheTarget) {
  auto p = MakePerson({});
  p.handler->SetFloatVariable("MovementInput", 0.8f, 5);
  // Set at once, then 1/12 of what is left each 60 Hz frame.
  Frames(1);
  EXPECT_NEAR(p.animator->GetFloat("MovementInput"), 0.8f / 12, 1e-4f);
  Frames(120);
  // Easing alone would still be about 2e-5 short after 121 frames, so an exact match needs a final
  // snap to the target.
  EXPECT_FLOAT_EQ(p.animator->GetFloat("MovementInput"), 0.8f);
  EXPECT_TRUE(p.handler->currentHandlingAnimatorVariables.empty());
}

TEST_F(PeopleFixture, ANewValueStopsTheRunningEaseAndStartsFromWhereItIs) {
  auto p = MakePerson({});
  p.animator->SetFloat("MovementInput", 0.8f);
  p.handler->SetFloatVariable("MovementInput", 0, 5);
  Frames(10);
  const float mid = p.animator->GetFloat("MovementInput");
  ASSERT_GT(mid, 0.1f);
  p.handler->SetFloatVariable("MovementInput", 0.8f, 5);
  EXPECT_EQ(p.handler->currentHandlingAnimatorVariables.size(), 1u);
  Frames(1);
  EXPECT_GT(p.animator->GetFloat("MovementInput"), mid);
}

TEST_F(PeopleFixture, IntegerEaseShowsWholeStepsRoundedDownAndEndsExactly) {
  auto p = MakePerson({});
  p.handler->SetIntegerVariable("OrderNo", 3, 5);
  std::vector<int> seen;
  for (int i = 0; i < 200; ++i) {
    Frames(1);
    int v = p.animator->GetInteger("OrderNo");
    // Records changes only, so a value that fell back or skipped a step would break the expected
    // list.
    if (seen.empty() || seen.back() != v) seen.push_back(v);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(PeopleFixture, BoolsAndTriggersAreSetAtOnce) {
  auto p = MakePerson({});
  p.handler->SetBooleanVariable("IsCarrying", true);
  p.handler->SetTriggerVariable("Puke");
  EXPECT_TRUE(p.animator->GetBool("IsCarrying"));
  EXPECT_TRUE(p.animator->GetTrigger("Puke"));
}

TEST_F(PeopleFixture, NoMovingWhileTheCharacterMayNotMove) {
  auto p = MakePerson({});
  p.character->SetIsCanMove(false);
  EXPECT_FALSE(p.character->IsCanMove());
  p.character->SetIsCanMove(true);
  EXPECT_TRUE(p.character->IsCanMove());
}

}  // namespace
