/*
 * Makes up people's looks from random numbers and reads and writes them as named fields. A seed is
 * mixed into a private generator, and RandomLooks draws the features in a fixed order through
 * Draw, which turns generator bits into fractions, indices and colours. Later choices lean on
 * earlier ones: hair sways the bottoms, and the top sets what the inner shirt and bottoms must
 * contrast with. Adding, removing or moving a draw can change the features drawn after it. Fields
 * stores styles by the strings the name functions return, so those strings are part of the data
 * format.
 */
#include "game/characters/CharacterLooks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace game {

const char* HairStyleName(HairStyle s) {
  switch (s) {
    case HairStyle::Short: return "short";
    case HairStyle::Bob: return "bob";
    case HairStyle::Bun: return "bun";
    case HairStyle::Cap: return "cap";
    case HairStyle::Bald: return "bald";
    case HairStyle::Long: return "long";
  }
  return "short";
}
const char* TopStyleName(TopStyle s) {
  switch (s) {
    case TopStyle::TShirt: return "tshirt";
    case TopStyle::LongSleeve: return "longSleeve";
    case TopStyle::Jacket: return "jacket";
  }
  return "tshirt";
}
const char* BottomStyleName(BottomStyle s) {
  switch (s) {
    case BottomStyle::Trousers: return "trousers";
    case BottomStyle::Shorts: return "shorts";
    case BottomStyle::Skirt: return "skirt";
  }
  return "trousers";
}

namespace {
// A style field read and written by name.
template <class E, size_t N>
void StyleField(eng::FieldVisitor& v, const char* key, E& value, const char* (*name)(E), const std::array<E, N>& all) {
  // Starts as the current name, so writing stores it and reading replaces it. A name that matches
  // no entry in the list leaves value as it was, so a new style must join that list too.
  std::string s = name(value);
  v(key, s);
  if (!v.Reading()) return;
  for (E e : all)
    if (s == name(e)) value = e;
}

// ---- palettes ------------------------------------------------------------------------------
constexpr unsigned kSkin[] = {0xF6D7C3, 0xEFC3A4, 0xE6B594, 0xD9A47F, 0xC58C66, 0xA8714C, 0x8A5A3B, 0x6B432B};
constexpr unsigned kHair[] = {0x2B2421, 0x3B2A22, 0x4A3226, 0x6E4A32, 0x8A5234, 0x9E4A2C, 0xB08A55, 0xD4B57A};
constexpr unsigned kHairGrey[] = {0x9A9690, 0xC9C5BE};
constexpr unsigned kHairFun[] = {0x4E8C8A, 0x7A4F79, 0xC9727F};
constexpr unsigned kTops[] = {0xC8664A, 0xE0B040, 0x93AE8A, 0x3F8F8C, 0x2F4A6D, 0xD99AA0, 0xEFE6D2, 0x5B7FA6, 0x3F6B4A,
                              0x7C4D73, 0xEE8A6E, 0x8FC1E3, 0xA7A9AC, 0xF4F4F0, 0x8C3A48, 0xB5A6D6, 0x7F8A45, 0xF2C94C};
constexpr unsigned kInner[] = {0xF4F4F0, 0xEFE6D2, 0xA7A9AC, 0x8FC1E3, 0xE0B040, 0x2B2B30};
constexpr unsigned kBottoms[] = {0x3E5C86, 0x2C3E5C, 0x3A3D42, 0xC8B38A, 0x26272B, 0x5F6642, 0x6B4E3A, 0x7D8088, 0x2A3550};
constexpr unsigned kSkirts[] = {0x2C3E5C, 0x3A3D42, 0x8C3A48, 0xE0B040, 0x3F8F8C, 0x26272B, 0xC8B38A, 0x7C4D73};
// RandomLooks picks index 6 directly, so this list needs at least seven entries and its order
// matters.
constexpr unsigned kShoes[] = {0xF2F2EE, 0x2A2A2E, 0x6B4630, 0xB08556, 0x8A8D93, 0x2F3B59, 0xB9473F};
constexpr unsigned kCaps[] = {0xC4473D, 0x2F4A6D, 0xE0B040, 0x3F7A52, 0x2A2A2E, 0xF4F4F0, 0x3F8F8C};
constexpr unsigned kFrames[] = {0x2B2B30, 0x6B4A2E, 0xA23B3B, 0x2E5A8A, 0x8A8D93};
constexpr unsigned kBags[] = {0xA97C50, 0x5F6642, 0x2F4A6D, 0xE0B040, 0xB5524A, 0x7D8088, 0x3F8F8C};

// Portable draws straight from the generator's bits (distribution classes differ between
// standard libraries; people must not).
struct Draw {
  std::mt19937_64& g;
  // The top 53 bits, as many as a double holds exactly, scaled by 2 to the power of -53 into a
  // fraction from 0 up to 1.
  float U() { return float(double(g() >> 11) * (1.0 / 9007199254740992.0)); }
  int Int(int n) { return n <= 1 ? 0 : int(g() % uint64_t(n)); }
  bool Chance(float p) { return U() < p; }
  template <size_t N>
  eng::Color From(const unsigned (&pal)[N]) {
    return eng::Color::Hex(pal[Int(int(N))]);
  }
  // A small shift in brightness so two people in the "same" colour still differ a little.
  eng::Color Vary(eng::Color c, float amount) {
    // One factor for the three channels keeps their balance until one hits the cap at 1; with
    // amount 0.05 it lies between 0.95 and 1.05.
    float f = 1 + amount * (2 * U() - 1);
    return {std::min(1.f, c.r * f), std::min(1.f, c.g * f), std::min(1.f, c.b * f), 1};
  }
};

float Luma(const eng::Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
float Distance(const eng::Color& a, const eng::Color& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}
}  // namespace

void CharacterLooks::Fields(eng::FieldVisitor& v) {
  v("skin", skin)("hair", hair)("cap", cap)("top", top)("topInner", topInner)("bottom", bottom)("shoes", shoes)(
      "soles", soles)("height", height)("build", build)("glasses", glasses)("glassesColor", glassesColor)("bag", bag)(
      "bagColor", bagColor);
  StyleField(v, "hairStyle", hairStyle, &HairStyleName,
             std::array{HairStyle::Short, HairStyle::Bob, HairStyle::Bun, HairStyle::Cap, HairStyle::Bald,
                        HairStyle::Long});
  StyleField(v, "topStyle", topStyle, &TopStyleName,
             std::array{TopStyle::TShirt, TopStyle::LongSleeve, TopStyle::Jacket});
  StyleField(v, "bottomStyle", bottomStyle, &BottomStyleName,
             std::array{BottomStyle::Trousers, BottomStyle::Shorts, BottomStyle::Skirt});
}

CharacterLooks RandomLooks(std::mt19937_64& rng) {
  Draw d{rng};
  CharacterLooks l;
  l.skin = d.Vary(d.From(kSkin), 0.03f);

  float h = d.U();
  // The limits are running totals, so each share is the gap to the limit before: 0.5 passes 0.28
  // and 0.42 and lands under 0.54, a bun, which has 12 in 100.
  l.hairStyle = h < 0.28f   ? HairStyle::Short
                : h < 0.42f ? HairStyle::Bob
                : h < 0.54f ? HairStyle::Bun
                : h < 0.64f ? HairStyle::Cap
                : h < 0.72f ? HairStyle::Bald
                            : HairStyle::Long;
  float hc = d.U();
  // About 12 in 100 get grey and 5 in 100 a fun colour. One palette is drawn from either way, so
  // the number of draws stays the same.
  l.hair = d.Vary(hc < 0.12f ? d.From(kHairGrey) : hc < 0.17f ? d.From(kHairFun) : d.From(kHair), 0.05f);
  l.cap = d.From(kCaps);

  float t = d.U();
  l.topStyle = t < 0.42f ? TopStyle::TShirt : t < 0.72f ? TopStyle::LongSleeve : TopStyle::Jacket;
  l.top = d.Vary(d.From(kTops), 0.04f);
  // An inner shirt that stands apart from the jacket.
  for (int i = 0; i < 8; ++i) {
    // Up to eight tries; if none is far enough from the top, the last one stays.
    l.topInner = d.From(kInner);
    if (Distance(l.topInner, l.top) > 0.35f) break;
  }

  // Skirts go more with longer hair, but anyone may wear anything.
  bool longish = l.hairStyle == HairStyle::Bob || l.hairStyle == HairStyle::Bun || l.hairStyle == HairStyle::Long;
  float b = d.U();
  float skirt = longish ? 0.4f : 0.06f;
  // The shorts band sits on top of the skirt band: with longish hair skirts end at 0.4 and shorts
  // at 0.54, otherwise at 0.06 and 0.2, and trousers take the rest.
  l.bottomStyle = b < skirt ? BottomStyle::Skirt : b < skirt + 0.14f ? BottomStyle::Shorts : BottomStyle::Trousers;
  // Bottoms must read apart from the top: different brightness, not the same colour.
  for (int i = 0; i < 12; ++i) {
    l.bottom = d.Vary(l.bottomStyle == BottomStyle::Skirt ? d.From(kSkirts) : d.From(kBottoms), 0.04f);
    if (std::fabs(Luma(l.bottom) - Luma(l.top)) > 0.12f && Distance(l.bottom, l.top) > 0.25f) break;
  }
  // Index 6 comes up more often than the others: 0.08 outright plus a seventh of the other 0.92,
  // about 0.21 in all.
  l.shoes = d.Chance(0.08f) ? eng::Color::Hex(kShoes[6]) : d.From(kShoes);
  l.soles = Luma(l.shoes) > 0.5f ? eng::Color::Hex(0xDCD6CC) : (d.Chance(0.5f) ? eng::Color::Hex(0xEDEAE4) : eng::Color::Hex(0x3A3532));

  // Heights of grown-ups, mostly near the middle: 1.58 .. 1.90 m.
  l.height = 1.58f + 0.32f * (d.U() + d.U() + d.U()) / 3.f;
  l.build = d.U() + d.U() - 1.f;
  l.glasses = d.Chance(0.25f);
  l.glassesColor = d.From(kFrames);
  l.bag = d.Chance(0.2f);
  l.bagColor = d.From(kBags);
  return l;
}

// One draw from the game's source, so making a person barely disturbs the game's random sequence.
CharacterLooks RandomLooks(eng::Random&) { return LooksForSeed(eng::Random::Engine()()); }

CharacterLooks LooksForSeed(uint64_t seed) {
  // The product wraps at 64 bits, and as the multiplier is odd, two different seeds never give the
  // same generator seed. Seed 0 starts from the added constant.
  std::mt19937_64 g(seed * 0x9E3779B97F4A7C15ULL + 0x5851F42D4C957F2DULL);
  return RandomLooks(g);
}

}  // namespace game
