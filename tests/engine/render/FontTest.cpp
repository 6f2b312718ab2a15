// Text layout with the game's font (DejaVu Sans), as DrawText and MeasureText use it.
#include <gtest/gtest.h>

#include "engine/render/Font.h"
#include "engine/render/Renderer.h"

using namespace eng;
using namespace eng::render;

namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::vector<uint32_t> codepoints;
};

class DecodeUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

// Decodes the whole string one call at a time, as DecodeUtf8 moves `i` past the bytes it has used.
TEST_P(DecodeUtf8Test, GivesCodePointsAndReplacesMalformedBytes) {
  const Utf8Case& c = GetParam();
  std::vector<uint32_t> got;
  size_t i = 0;
  while (i < c.bytes.size()) {
    const size_t before = i;
    got.push_back(DecodeUtf8(c.bytes, i));
    // An assert, because a call that used no bytes would keep this loop running forever.
    ASSERT_GT(i, before) << "always advances";
  }
  EXPECT_EQ(got, c.codepoints);
}

// Malformed input costs one U+FFFD for each bad byte, and decoding starts again at the next byte.
// So the cut-off E2 82 gives two of them, and E2 before "ab" gives one and leaves both letters
// intact. Some literals are split in two because a hex escape would otherwise take in a following
// letter such as 'a' as another digit.
INSTANTIATE_TEST_SUITE_P(
    Font, DecodeUtf8Test,
    ::testing::Values(Utf8Case{"Ascii", "Ab 1", {'A', 'b', ' ', '1'}},
                      Utf8Case{"TwoBytes", "\xC3\xA9", {0xE9}},                   // é
                      Utf8Case{"ThreeBytes", "\xE2\x82\xAC", {0x20AC}},           // €
                      Utf8Case{"FourBytes", "\xF0\x9F\x9A\xBD", {0x1F6BD}},       // toilet
                      Utf8Case{"LoneContinuation", "\x80" "a", {0xFFFD, 'a'}},
                      Utf8Case{"Truncated", "a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},
                      Utf8Case{"BrokenSequence", "\xE2" "ab", {0xFFFD, 'a', 'b'}},
                      Utf8Case{"Overlong", "\xC0\x80", {0xFFFD, 0xFFFD}},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
                      Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}),
    [](const auto& info) { return std::string(info.param.name); });

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips instead of failing on a machine without the font, since each test here needs real
    // glyph sizes.
    if (!Font::Default().Valid()) GTEST_SKIP() << "no TrueType font installed (fonts-dejavu-core)";
  }
  const Font& F() const { return Font::Default(); }
  // Pen advance of a string on one line, without kerning.
  float Advances(std::string_view s, float px) const {
    float w = 0;
    // Takes one byte as one character, so it suits ASCII strings only. Advances are given for a
    // size of 1 and scaled by px.
    for (char ch : s) w += F().Advance(F().GlyphIndex(uint32_t(ch))) * px;
    return w;
  }
};

TEST_F(FontTest, TheDefaultFontIsDejaVuWithTheGlyphsTheShopNeeds) {
  EXPECT_NE(F().Path().find("DejaVu"), std::string::npos) << F().Path();
  for (uint32_t cp : {uint32_t('A'), uint32_t('$'), 0xE9u, 0x20ACu, 0x2713u}) EXPECT_TRUE(F().HasGlyph(cp)) << cp;
  EXPECT_GT(F().Ascent(), 0.5f);
  // Descent is measured downwards from the baseline as a negative number, and ascent upwards as a
  // positive one.
  EXPECT_LT(F().Descent(), 0.f);
}

TEST_F(FontTest, MeasureIsWidestLineByLineCount) {
  EXPECT_EQ(F().Measure("", 20), Vec2(0, 0));
  const Vec2 one = F().Measure("Soap", 20);
  EXPECT_FLOAT_EQ(one.y, 20);
  EXPECT_GT(one.x, 20);
  EXPECT_NEAR(one.x, Advances("Soap", 20), 20 * 0.1f);  // kerning moves it a little at most
  // Twice the size, twice the box.
  const Vec2 big = F().Measure("Soap", 40);
  EXPECT_NEAR(big.x, one.x * 2, 0.01f);
  EXPECT_FLOAT_EQ(big.y, 40);
  // Lines: the widest counts; empty lines still take their height.
  const Vec2 lines = F().Measure("Soap\nToilet paper\n\n", 20);
  EXPECT_FLOAT_EQ(lines.x, F().Measure("Toilet paper", 20).x);
  // Two lines of text and two empty ones, the last after the final newline: 4 * 20 = 80.
  EXPECT_FLOAT_EQ(lines.y, 80);
  // Trailing spaces do not widen the block; leading ones do.
  EXPECT_FLOAT_EQ(F().Measure("Soap   ", 20).x, one.x);
  EXPECT_GT(F().Measure("  Soap", 20).x, one.x);
}

TEST_F(FontTest, WrapsAtSpacesToFitTheBox) {
  const float px = 16;
  const float two = F().Measure("Fresh towels", px).x;
  const TextLayout fits = F().Layout("Fresh towels", px, TextAlign::Left, two + 1);
  EXPECT_EQ(fits.lines, 1);
  // Two pixels narrower than the box above, which is just too little for both words.
  const TextLayout wrapped = F().Layout("Fresh towels", px, TextAlign::Left, two - 1);
  ASSERT_EQ(wrapped.lines, 2);
  EXPECT_FLOAT_EQ(wrapped.size.y, 2 * px);
  // The space at the break adds no width, so the block is as wide as its longer line, "towels".
  EXPECT_FLOAT_EQ(wrapped.size.x, F().Measure("towels", px).x);
  // The second line starts at the left edge with the second word, on the next baseline.
  size_t t = 0;
  while (t < wrapped.glyphs.size() && wrapped.glyphs[t].codepoint != 't') ++t;
  ASSERT_LT(t, wrapped.glyphs.size());
  EXPECT_FLOAT_EQ(wrapped.glyphs[t].x, 0);
  EXPECT_FLOAT_EQ(wrapped.glyphs[t].baseline - wrapped.glyphs[0].baseline, px);
  for (const PlacedGlyph& g : wrapped.glyphs) EXPECT_NE(g.codepoint, uint32_t(' ')) << "no space drawn at a break";
  EXPECT_EQ(F().Measure("Fresh towels", px, two - 1), wrapped.size);
}

// With no space to break at, the word is split between letters. Each line must still fit the box,
// and the glyph count shows that no letter is dropped and no hyphen added.
TEST_F(FontTest, AWordLongerThanTheBoxBreaksInsideIt) {
  const float px = 16, box = 40;
  const TextLayout l = F().Layout("Supercalifragilistic", px, TextAlign::Left, box);
  EXPECT_GT(l.lines, 2);
  EXPECT_LE(l.size.x, box + 0.01f);
  EXPECT_EQ(l.glyphs.size(), std::string("Supercalifragilistic").size()) << "no letter lost";
}

TEST_F(FontTest, AlignsInsideTheBoxOrAboutTheOrigin) {
  const float px = 20;
  const float w = F().Measure("Sale", px).x;
  struct Case {
    TextAlign align;
    float box;
    float firstX;  // where the line starts
  };
  // A box of 0 means no box, and the text is then placed about x = 0: centred text starts half its
  // width to the left, right-aligned text its full width. Inside a box the free space is shared
  // out instead: a 50 wide word centred in 200 would start at 75.
  for (const Case& c : {Case{TextAlign::Left, 0, 0}, Case{TextAlign::Center, 0, -w / 2}, Case{TextAlign::Right, 0, -w},
                        Case{TextAlign::Left, 200, 0}, Case{TextAlign::Center, 200, (200 - w) / 2},
                        Case{TextAlign::Right, 200, 200 - w}}) {
    SCOPED_TRACE(testing::Message() << "align " << int(c.align) << " box " << c.box);
    const TextLayout l = F().Layout("Sale", px, c.align, c.box);
    ASSERT_FALSE(l.glyphs.empty());
    EXPECT_NEAR(l.glyphs[0].x, c.firstX, 1e-3f);
    EXPECT_NEAR(l.minX, c.firstX, 1e-3f);
    // Layout counts y from the top of the block, so the first baseline lies one ascent below it.
    EXPECT_NEAR(l.glyphs[0].baseline, F().Ascent() * px, 1e-3f);
  }
}

TEST_F(FontTest, MissingGlyphsShowAsQuestionMarks) {
  const uint32_t privateUse = 0xE000;
  ASSERT_FALSE(F().HasGlyph(privateUse));
  // The three bytes in the middle are U+E000 in UTF-8, the code point just found to have no glyph.
  const TextLayout l = F().Layout("a\xEE\x80\x80" "b", 20, TextAlign::Left, 0);
  ASSERT_EQ(l.glyphs.size(), 3u);
  // The placed glyph keeps the code point from the text; only the shape to draw is swapped for the
  // question mark.
  EXPECT_EQ(l.glyphs[1].codepoint, privateUse);
  EXPECT_EQ(l.glyphs[1].glyph, F().GlyphIndex('?'));
}

// Even a renderer that draws nothing has to give the font's own sizes, so text measured through it
// takes up the same room.
TEST_F(FontTest, RenderersMeasureWithTheFont) {
  auto null = CreateNullRenderer();
  for (const char* s : {"Price: $4.99", "Two\nlines", ""})
    EXPECT_EQ(null->MeasureText(s, 18, 0), F().Measure(s, 18, 0)) << s;
  // A width of 60 makes the text wrap, so the renderer must pass the box on too; the 0 above means
  // no wrapping.
  EXPECT_EQ(null->MeasureText("Wrap me in a narrow box", 18, 60), F().Measure("Wrap me in a narrow box", 18, 60));
}

}  // namespace
