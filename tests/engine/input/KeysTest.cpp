/*
 * Checks that key names, SDL scancodes and mouse button names convert to the engine's enums, and
 * that keys convert back. Two loops walk the key values from 1 up to kKeyCount, so a key added
 * without its own name or scancode fails here.
 */
#include "engine/input/Keys.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

using namespace eng::input;

namespace {
std::string Lower(std::string s) {
  // The cast to unsigned char matters because std::tolower is undefined for negative values other
  // than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

TEST(Keys, EveryKeyRoundTripsThroughItsNameInAnyCase) {
  std::set<std::string> seen;
  for (int i = 1; i < kKeyCount; ++i) {
    Key k = static_cast<Key>(i);
    std::string name = KeyName(k);
    // Compared in lower case, since lookup ignores case and two names differing only in case would
    // collide.
    EXPECT_TRUE(seen.insert(Lower(name)).second) << "duplicate name " << name;
    EXPECT_EQ(KeyFromName(name), k) << name;
    EXPECT_EQ(KeyFromName(Lower(name)), k) << name;
  }
}

TEST(Keys, NamesAndAliases) {
  // Digits work with and without the Num prefix, but spaces are not skipped, so "Left Alt" fails
  // where "LEFTALT" works.
  struct Case {
    const char* name;
    Key key;
  } cases[] = {
      {"W", Key::W},         {"space", Key::Space},     {"LEFTALT", Key::LeftAlt},
      {"Escape", Key::Escape}, {"esc", Key::Escape},    {"Enter", Key::Return},
      {"1", Key::Num1},      {"Num0", Key::Num0},       {"F12", Key::F12},
      {"", Key::Unknown},    {"WW", Key::Unknown},      {"F13", Key::Unknown},
      {"Left Alt", Key::Unknown}, {"Unknown", Key::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyFromName(c.name), c.key) << '"' << c.name << '"';
  EXPECT_STREQ(KeyName(Key::Unknown), "Unknown");
  // A value outside the enum gets the fallback name too.
  EXPECT_STREQ(KeyName(static_cast<Key>(9999)), "Unknown");
}

TEST(Keys, EveryKeyHasItsOwnScancodeAndMapsBack) {
  std::set<int> seen;
  for (int i = 1; i < kKeyCount; ++i) {
    Key k = static_cast<Key>(i);
    int sc = SdlScancodeFromKey(k);
    EXPECT_NE(sc, SDL_SCANCODE_UNKNOWN) << KeyName(k);
    EXPECT_TRUE(seen.insert(sc).second) << "scancode shared by " << KeyName(k);
    EXPECT_EQ(KeyFromSdlScancode(sc), k) << KeyName(k);
  }
  EXPECT_EQ(KeyFromSdlScancode(SDL_SCANCODE_W), Key::W);
  EXPECT_EQ(KeyFromSdlScancode(SDL_SCANCODE_LALT), Key::LeftAlt);
  EXPECT_EQ(KeyFromSdlScancode(SDL_SCANCODE_1), Key::Num1);
  // A real scancode that no key uses; the next two lie just below and just above SDL's range.
  EXPECT_EQ(KeyFromSdlScancode(SDL_SCANCODE_AUDIOPLAY), Key::Unknown);
  EXPECT_EQ(KeyFromSdlScancode(-1), Key::Unknown);
  EXPECT_EQ(KeyFromSdlScancode(SDL_NUM_SCANCODES), Key::Unknown);
}

TEST(Keys, MouseButtonNames) {
  MouseButton b = MouseButton::Left;
  EXPECT_TRUE(MouseButtonFromName("Right", &b));
  EXPECT_EQ(b, MouseButton::Right);
  EXPECT_TRUE(MouseButtonFromName("middle", &b));
  EXPECT_EQ(b, MouseButton::Middle);
  EXPECT_FALSE(MouseButtonFromName("x1", &b));
  // A failed lookup leaves the output untouched, so it still holds the button from the call
  // before.
  EXPECT_EQ(b, MouseButton::Middle);
}
