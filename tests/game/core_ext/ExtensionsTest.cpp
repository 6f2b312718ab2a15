/*
 * Checks helper functions that turn numbers, colours and accented text into strings, shuffle and
 * pick from lists, compare floats and rotate vectors. The number and accent tests walk a local
 * table, so a new case is one more row. Tests that draw random numbers seed the generator first,
 * in the list fixture's SetUp or in their own body, which makes their statistical bounds
 * repeatable. Rotations are compared within a small tolerance because trigonometry rounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <limits>

#include "engine/core/Log.h"
#include "game/core/Extensions.h"
#include "tests/support/SessionTest.h"

using namespace game;
using eng::Vec2;
using eng::Vec3;

namespace {

using ExtensionsTest = SessionTest;

// The unit depends on how many characters the value takes once rounded to a whole number, halves
// to even. -99.4 gives -99, three characters, and keeps two decimals; -99.5 gives -100, four
// characters, and is cut to "-.1K". Q is the largest suffix in the table, so bigger values grow in
// front of it, as 1e20 does.
TEST_F(ExtensionsTest, LargeFloatToString) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.f, "0.00"},
      {2.5f, "2.50"},
      {12.5f, "12.50"},
      {999.4f, "999.40"},
      {998.5f, "998.50"},    // rounds to 998 (even): still below a thousand
      {999.5f, "1.0K"},      // rounds to 1000 (even)
      {1000.f, "1.0K"},
      {1000.5f, "1.0K"},
      {1234.56f, "1.2K"},
      {1999.99f, "2.0K"},    // 2000 after rounding
      {1999.f, "1.9K"},      // the extra digit is cut, not rounded
      {12345.f, "12.3K"},
      {999999.f, "999.9K"},
      {1234567.f, "1.2M"},
      {1e9f, "1.0B"},
      {1e20f, "100000.0Q"},  // 100000002004087734272
      {3.4e38f, "339999995214436424907732.4Q"},
      {-3.4e38f, "-339999995214436424907732.4Q"},
      {-12.345f, "-12.35"},
      {-99.4f, "-99.40"},
      {-1234.56f, "-1.2K"},
      {-99.5f, "-.1K"},      // -100: the sign counts as a character
      {-999.f, "-.9K"},
      {-0.001f, "0.00"},
      // Two decimals from the float's 7 significant digits, halves away from zero.
      {1.005f, "1.01"},
      {0.125f, "0.13"},
      {0.005f, "0.01"},
      {0.004f, "0.00"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (auto& c : cases) EXPECT_EQ(LargeFloatToString(c.value), c.text) << c.value;
}

// Both functions cut toward zero: 999999 stays 999.9K and 999K, and 1500 gives 1K even from the
// variant named Rounded. INT_MIN is included because its magnitude, 2147483648, does not fit in an
// int, so negating it would overflow.
TEST_F(ExtensionsTest, LargeIntToString) {
  const struct {
    int value;
    const char* text;
    const char* rounded;
  } cases[] = {
      {0, "0", "0"},
      {-1, "-1", "-1"},
      {999, "999", "999"},
      {-999, "-999", "-999"},  // the sign does not count here
      {1000, "1.0K", "1K"},
      {1500, "1.5K", "1K"},
      {-2049, "-2.0K", "-2K"},
      {999999, "999.9K", "999K"},
      {1000000, "1.0M", "1M"},
      {12345678, "12.3M", "12M"},
      {999999999, "999.9M", "999M"},
      {INT_MAX, "2.1B", "2B"},
      {INT_MIN, "-2.1B", "-2B"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(LargeIntToString(c.value), c.text) << c.value;
    EXPECT_EQ(LargeIntToStringRounded(c.value), c.rounded) << c.value;
  }
}

// The last two digits decide for 11 to 13, also above a hundred: 111 gives 111th although it ends
// in 1, while 101 gives 101st. The sign plays no part in the choice.
TEST_F(ExtensionsTest, GetOrdinalSuffix) {
  const struct {
    int num;
    const char* text;
  } cases[] = {{0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},       {4, "4th"},
               {11, "11th"},   {12, "12th"},   {13, "13th"},   {21, "21st"},     {22, "22nd"},
               {23, "23rd"},   {101, "101st"}, {111, "111th"}, {112, "112th"},   {113, "113th"},
               {-1, "-1st"},   {-12, "-12th"}, {INT_MIN, "-2147483648th"}};
  for (auto& c : cases) EXPECT_EQ(GetOrdinalSuffix(c.num), c.text);
}

// A channel is scaled by 255 and the fraction dropped: 0.999 gives 254.7 and so FE, 0.5 gives
// 127.5 and so 7F, and 0.0039 gives 0.99 and so 00.
TEST_F(ExtensionsTest, LogColorWritesTruncatedUpperCaseHex) {
  EXPECT_EQ(LogColor("Level Initialized From Scene !", eng::Color(1, 0.92156863f, 0.015686275f)),
            "<color=#FFEB04>Level Initialized From Scene !</color>");
  EXPECT_EQ(LogColor("", eng::Color(0.999f, 0.5f, 0.0039f)), "<color=#FE7F00></color>");  // int() truncates
  // Every 8-bit channel comes back as itself.
  for (unsigned v : {0x00u, 0x01u, 0x7Fu, 0xABu, 0xFEu, 0xFFu}) {
    char want[8];
    std::snprintf(want, sizeof want, "%02X%02X%02X", v, v, v);
    // The same byte fills the three channels, 0xAB giving 0xABABAB. Since the way back truncates,
    // a product landing just under a whole number would come out one too low and show here.
    EXPECT_EQ(LogColor("x", eng::Color::Hex(v << 16 | v << 8 | v)), std::string("<color=#") + want + ">x</color>");
  }
  // Channels out of range are clamped, not wrapped.
  EXPECT_EQ(LogColor("x", eng::Color(2.f, -1.f, std::numeric_limits<float>::quiet_NaN())),
            "<color=#FF0000>x</color>");
}

// A mark is removed whether it is part of the code point or follows the letter separately. Bytes
// that are not valid UTF-8 pass through: in C3 A9 C3 the first two are é and become e, and the
// lone C3 stays. The literal after \xFF is split because the hex escape would otherwise take the b
// as another digit.
TEST_F(ExtensionsTest, RemoveDiacritics) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Çağrı Öztürk", "Cagri Ozturk"},
      {"İstanbul", "Istanbul"},
      {"naïve café", "naive cafe"},
      {"ŞŞ ğĞ çÇ öÖ üÜ ıI", "SS gG cC oO uU iI"},
      {"ÀÁÂÃÄÅ àáâãäå Ññ Ýýÿ Ÿ", "AAAAAA aaaaaa Nn Yyy Y"},
      {"Łódź Žluťoučký Ærø ß Œuvre", "Łodz Zlutoucky Ærø ß Œuvre"},  // ł, æ, ø, ß, œ have no decomposition
      {"cafe\xCC\x81 n\xCC\x83", "cafe n"},                          // marks already apart are dropped
      {"日本語 Ωμέγα", "日本語 Ωμέγα"},                                 // outside the table: unchanged
      {"a\xFF" "b\xC3", "a\xFF" "b\xC3"},                            // a stray byte and a cut sequence
      {"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80", "\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80"},  // overlong, surrogate, > U+10FFFF
      {"\xC3" "\xA9\xC3", "e\xC3"},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(RemoveDiacritics(c.in), c.out) << c.in;
}

// ---- lists

class ListTest : public SessionTest {
 protected:
  void SetUp() override {
    eng::Random::Seed(4242);
  }
  std::vector<int> ten{10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
};

TEST_F(ListTest, RandomItemPicksEveryElementAndDefaultsWhenEmpty) {
  EXPECT_EQ(RandomItem(std::vector<int>{}), 0);
  EXPECT_EQ(RandomItem(std::vector<std::string>{}), "");
  EXPECT_EQ(RandomItem(std::vector<const char*>{}), nullptr);
  std::vector<int> seen(ten.size());
  for (int i = 0; i < 1000; ++i) ++seen[size_t(RandomItem(ten) - 10)];
  for (int n : seen) EXPECT_GT(n, 50);  // about 100 each
}

TEST_F(ListTest, ShuffleReturnsAPermutationAndLeavesTheInputAlone) {
  const auto before = ten;
  auto shuffled = Shuffle(ten);
  EXPECT_EQ(ten, before);
  EXPECT_NE(shuffled, before);  // seeded, so this holds on every run
  std::sort(shuffled.begin(), shuffled.end());
  // The input was ascending, so equality after sorting means that no element was lost, doubled or
  // altered.
  EXPECT_EQ(shuffled, before);
  EXPECT_TRUE(Shuffle(std::vector<int>{}).empty());
}

TEST_F(ListTest, ShuffleIntReturnsFormerIndicesThatReplayTheShuffle) {
  const std::vector<std::string> original = {"a", "b", "c", "d", "e", "f", "g"};
  auto v = original;
  std::vector<int> order = ShuffleInt(v);
  ASSERT_EQ(order.size(), original.size());
  // order[i] is the index that element i had before the shuffle: if "c" now stands first, order[0]
  // is 2.
  for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i], original[size_t(order[i])]);
  EXPECT_NE(v, original);

  auto replay = original;
  ShuffleWithGivenArray(replay, order);
  EXPECT_EQ(replay, v);

  std::vector<int> one{7};
  EXPECT_EQ(ShuffleInt(one), std::vector<int>{0});
  std::vector<int> none;
  EXPECT_TRUE(ShuffleInt(none).empty());
}

TEST_F(ListTest, ShuffleIsUniformEnoughOverSmallLists) {
  // Each of the 6 orders of three elements should come up about 1/6 of the time.
  std::map<std::vector<int>, int> fisherYates, keyed;
  for (int i = 0; i < 3000; ++i) {
    std::vector<int> v{0, 1, 2};
    ShuffleInt(v);
    ++fisherYates[v];
    ++keyed[Shuffle(std::vector<int>{0, 1, 2})];
  }
  // An order that never came up has no entry in the map, so the loops below would miss it; the
  // size check does not.
  ASSERT_EQ(fisherYates.size(), 6u);
  ASSERT_EQ(keyed.size(), 6u);
  // 3000 rounds over six orders average 500 with a standard deviation of about 20, so 100 allows
  // nearly five deviations.
  for (auto& [order, n] : fisherYates) EXPECT_NEAR(n, 500, 100);
  for (auto& [order, n] : keyed) EXPECT_NEAR(n, 500, 100);
}

// An order needs one index per element, from 0 to size - 1. A refused one leaves the list as it
// was and logs a single error.
TEST_F(ListTest, ShuffleWithGivenArrayRefusesABadOrder) {
  const struct {
    const char* name;
    std::vector<int> order;
  } bad[] = {{"too short", {0, 1}}, {"too long", {0, 1, 2, 3}}, {"out of range", {0, 3, 1}}, {"negative", {0, -1, 2}}};
  for (auto& b : bad) {
    std::vector<int> v{1, 2, 3};
    eng::LogCapture log;
    ShuffleWithGivenArray(v, b.order);
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3})) << b.name;
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 1) << b.name;
  }
  std::vector<int> v{1, 2, 3};
  // Entry i names the old index to take, so old[2], old[0], old[1] give 3, 1, 2.
  ShuffleWithGivenArray(v, {2, 0, 1});
  EXPECT_EQ(v, (std::vector<int>{3, 1, 2}));
}

// ---- numbers and vectors

TEST_F(ExtensionsTest, FloatComparisons) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  EXPECT_TRUE(EqualTo(0.1f, 0.1f));
  EXPECT_FALSE(EqualTo(0.f, tiny));
  EXPECT_FALSE(EqualTo(1.f, std::nextafter(1.f, 2.f)));
  EXPECT_TRUE(LessThan(1.f, 1.f));  // equal counts as less
  EXPECT_TRUE(LessThan(1.f, 2.f));
  EXPECT_FALSE(LessThan(2.f, 1.f));
  EXPECT_FALSE(GreaterThan(1.f, 1.f));
  EXPECT_TRUE(GreaterThan(2.f, 1.f));
  EXPECT_FALSE(GreaterThan(tiny, 0.f));  // a - b must exceed the smallest float
  EXPECT_TRUE(GreaterThan(2 * tiny, 0.f));
}

TEST_F(ExtensionsTest, GetRandomStaysInItsHalfOpenRange) {
  eng::Random::Seed(9);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 500; ++i) {
    int r = GetRandom({3, 7});
    ASSERT_GE(r, 3);
    ASSERT_LT(r, 7);
    sawLow |= r == 3;
    sawHigh |= r == 6;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range gives its lower bound.
  EXPECT_EQ(GetRandom({5, 5}), 5);
}

TEST_F(ExtensionsTest, GetRandomPointInRect) {
  eng::Random::Seed(10);
  for (int i = 0; i < 200; ++i) {
    // The arguments are x, y, width and height, so x ends at -2 + 4 = 2 and y at 3 + 0.5 = 3.5.
    Vec2 p = GetRandomPointInRect(-2.f, 3.f, 4.f, 0.5f);
    ASSERT_GE(p.x, -2.f);
    ASSERT_LE(p.x, 2.f);
    ASSERT_GE(p.y, 3.f);
    ASSERT_LE(p.y, 3.5f);
  }
}

TEST_F(ExtensionsTest, DistanceCheckIsStrict) {
  Vec3 o(1, 2, 3);
  EXPECT_TRUE(DistanceCheck(o, o + Vec3(0, 2.9f, 0), 3.f));
  EXPECT_FALSE(DistanceCheck(o, o + Vec3(3, 0, 0), 3.f));
  EXPECT_FALSE(DistanceCheck(o, o + Vec3(2, 2, 2), 3.f));  // |(2,2,2)| = 3.46
  EXPECT_FALSE(DistanceCheck(o, o, 0.f));
}

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(ExtensionsTest, Rotations) {
  Vec2 r = Rotate(Vec2(1, 0), 90.f);  // counter-clockwise
  EXPECT_NEAR(r.x, 0.f, 1e-6f);
  EXPECT_NEAR(r.y, 1.f, 1e-6f);
  r = Rotate(Vec2(2, 1), -90.f);
  EXPECT_NEAR(r.x, 1.f, 1e-6f);
  EXPECT_NEAR(r.y, -2.f, 1e-6f);

  ExpectNear(Rotate(Vec3(0, 5, 1), 90.f), Vec3(1, 5, 0));  // forward turns to the right, y kept
  ExpectNear(Rotate(Vec3(1, 0, 0), 90.f), Vec3(0, 0, -1));
  for (float deg : {-135.f, 30.f, 200.f}) {
    Vec3 v(0.3f, -2.f, 1.7f);
    // Compares with the engine's own yaw at angles where neither sine nor cosine is zero; the
    // nonzero y would reveal a change to it.
    ExpectNear(Rotate(v, deg), eng::math::Euler(0, deg, 0) * v);
  }
}

TEST_F(ExtensionsTest, AxisHelpers) {
  // The y part of the second operand is parallel to up and adds nothing to the cross product, so
  // the expected result is (1, 0, 0).
  ExpectNear(Right(Vec3(0, 0, 1), Vec3(0, 1, 0)), glm::cross(Vec3(0, 1, 0), Vec3(0, -1, 1)));
  // The length is kept, not normalised: the 3 on x comes back as -3 on z.
  ExpectNear(Right(Vec3(3, 1, 0), Vec3(0, 1, 0)), Vec3(0, 0, -3));
  EXPECT_EQ(XZ(Vec3(1, 2, 3)), Vec2(1, 3));
  EXPECT_EQ(X_Z(Vec2(1, 3), 2), Vec3(1, 2, 3));
  EXPECT_EQ(Y0(Vec3(1, 2, 3)), Vec3(1, 0, 3));
}

}  // namespace
