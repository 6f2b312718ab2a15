// The checkout's arithmetic: totals rounded once, the change and card rules, the texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/store/checkout/CheckoutMoney.h"

namespace {

using namespace game::checkout;

// `name` becomes part of the test name, so it must be unique and made of letters and digits,
// without spaces. Prices are in currency units, the expected total in cents.
struct TotalCase {
  const char* name;
  std::vector<double> prices;
  double multiplier;
  int64_t cents;
};

class OrderTotal : public ::testing::TestWithParam<TotalCase> {};

TEST_P(OrderTotal, IsTheSumTimesTheMultiplierRoundedOnce) {
  const TotalCase& c = GetParam();
  EXPECT_EQ(TotalCents(c.prices, c.multiplier), c.cents);
}

// With the multiplier, (2.00 + 3.00) * 1.05 = 5.25 gives 525. In the single precision row 3.4 *
// 1.25 + 2 = 6.25, times 1.1 is 6.875, which rounds up to 688.
INSTANTIATE_TEST_SUITE_P(
    Checkout, OrderTotal,
    ::testing::Values(TotalCase{"Nothing", {}, 1, 0}, TotalCase{"OneRoll", {2.0}, 1, 200},
                      // Item by item this would be 1.00 + 1.00; the total is rounded once.
                      TotalCase{"HalfCentsAddUpBeforeRounding", {1.005, 1.005}, 1, 201},
                      TotalCase{"IncomeMultiplier", {2.0, 3.0}, 1.05, 525},
                      // Prices and factors as the records hold them, in single precision.
                      TotalCase{"SinglePrecisionPrices", {double(3.4f * 1.25f), double(2.0f)}, double(1.1f), 688},
                      TotalCase{"LargeOrder", {499.99, 499.99, 0.03}, 1, 100001}),
    [](const auto& info) { return std::string(info.param.name); });

// Both amounts are in cents. `right` is the narrower rule: a row can be accepted without being
// right, but not the reverse.
struct ChangeCase {
  int64_t due, onDesk;
  bool accepted, right;
};

class ChangeRule : public ::testing::TestWithParam<ChangeCase> {};

// From a cent under what is due to a quarter over it; the register shows it right within a cent.
TEST_P(ChangeRule, AcceptsACentUnderToAQuarterOver) {
  const ChangeCase& c = GetParam();
  EXPECT_EQ(IsChangeAccepted(c.due, c.onDesk), c.accepted) << c.onDesk << " for " << c.due;
  EXPECT_EQ(IsChangeRight(c.due, c.onDesk), c.right) << c.onDesk << " for " << c.due;
}

// The rows sit on the edges. For 550 due, 549 is the least accepted and 575 the most, while 548
// and 576 fall just outside. Right ends sooner, at one cent either way, so 575 is accepted but not
// right.
INSTANTIATE_TEST_SUITE_P(Checkout, ChangeRule,
                         ::testing::Values(ChangeCase{550, 550, true, true}, ChangeCase{550, 549, true, true},
                                           ChangeCase{550, 551, true, true}, ChangeCase{550, 575, true, false},
                                           ChangeCase{550, 576, false, false}, ChangeCase{550, 548, false, false},
                                           ChangeCase{550, 545, false, false}, ChangeCase{550, 0, false, false},
                                           ChangeCase{0, 0, true, true}, ChangeCase{0, 25, true, false}));

// `total` is in cents and plays no part when the verdict is -1, because the test returns before
// comparing.
struct CardCase {
  const char* typed;
  int64_t total;
  int verdict;  // 1 accepted, 0 refused, -1 no number
};

class CardAmount : public ::testing::TestWithParam<CardCase> {};

TEST_P(CardAmount, ReadsAndComparesTheTypedText) {
  const CardCase& c = GetParam();
  const std::optional<double> v = ParseTypedAmount(c.typed);
  if (c.verdict < 0) {
    // The message reads *v only when the expectation fails, which is exactly when there is a
    // value.
    EXPECT_FALSE(v.has_value()) << "'" << c.typed << "' read as " << *v;
    return;
  }
  ASSERT_TRUE(v.has_value()) << "'" << c.typed << "'";
  EXPECT_EQ(IsCardAmountAccepted(*v, c.total), c.verdict == 1) << "'" << c.typed << "' for " << c.total;
}

// 7.899 is a tenth of a cent from 7.90 and passes, while 7.89 is a whole cent off and is refused.
// An exponent is read, so 79e-1 is 7.9, but the whole text must form a finite decimal number: 7e
// is incomplete, 1e400 is too large for a double, and a comma, a K or a hex prefix is no number.
INSTANTIATE_TEST_SUITE_P(
    Checkout, CardAmount,
    ::testing::Values(CardCase{"7.9", 790, 1}, CardCase{"7.90", 790, 1}, CardCase{"7.89", 790, 0},
                      CardCase{"7.91", 790, 0}, CardCase{"7.899", 790, 1}, CardCase{" 7.9\t", 790, 1},
                      CardCase{"+7.9", 790, 1}, CardCase{"-7.9", 790, 0}, CardCase{"79e-1", 790, 1},
                      CardCase{"7.", 700, 1}, CardCase{".5", 50, 1}, CardCase{"1234.50", 123450, 1},
                      CardCase{"999.50", 99950, 1}, CardCase{"1.2K", 120000, -1}, CardCase{"", 0, -1},
                      CardCase{".", 0, -1}, CardCase{"1..2", 0, -1}, CardCase{"7,9", 790, -1},
                      CardCase{"nan", 0, -1}, CardCase{"inf", 0, -1}, CardCase{"1e400", 0, -1},
                      CardCase{"0x10", 16, -1}, CardCase{"7e", 700, -1}));

// Cents are padded to two digits, so 5 becomes 0.05, and thousands get no separator. For -25 the
// whole part is zero and carries no sign, so the minus has to be written separately.
TEST(CheckoutText, ShowsEveryCentAtAnySize) {
  EXPECT_EQ(AmountText(0), "0.00");
  EXPECT_EQ(AmountText(5), "0.05");
  EXPECT_EQ(AmountText(1450), "14.50");
  EXPECT_EQ(AmountText(99950), "999.50");
  EXPECT_EQ(AmountText(123405), "1234.05");
  EXPECT_EQ(AmountText(-25), "-0.25");
  EXPECT_EQ(MoneyText(790), "$7.90");
}

}  // namespace
