#include "engine/core/LogMarkup.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* text;
  const char* plain;
  const char* terminal;
};

// "\x1b[38;2;255;235;4m" is 24-bit colour FFEB04; "\x1b[0m" resets.
TEST(LogMarkupTest, ColourTagsAreStrippedOrTurnedIntoTerminalColour) {
  const Case cases[] = {
      {"<color=#FFEB04>Level Initialized From Scene !</color>", "Level Initialized From Scene !",
       "\x1b[38;2;255;235;4mLevel Initialized From Scene !\x1b[0m"},
      {"a <color=#ff0000ff>red</color> b", "a red b", "a \x1b[38;2;255;0;0mred\x1b[0m b"},
      // an inner colour gives way to the outer one
      {"<color=#0000FF>x<color=#00FF00>y</color>z</color>", "xyz",
       "\x1b[38;2;0;0;255mx\x1b[38;2;0;255;0my\x1b[38;2;0;0;255mz\x1b[0m"},
      // a colour left open is reset at the end of the line
      {"<color=#FFFFFF>open", "open", "\x1b[38;2;255;255;255mopen\x1b[0m"},
      // what is not a well-formed tag stays as written
      {"1 < 2 </color> <color=#GG0000>x</color>", "1 < 2 </color> <color=#GG0000>x</color>",
       "1 < 2 </color> <color=#GG0000>x</color>"},
      {"<color=#FFF>short", "<color=#FFF>short", "<color=#FFF>short"},
      {"<color=#FFEB04", "<color=#FFEB04", "<color=#FFEB04"},
      {"<color=red>named</color>", "<color=red>named</color>", "<color=red>named</color>"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(eng::StripColorMarkup(c.text), c.plain);
    EXPECT_EQ(eng::ColorMarkupToTerminal(c.text), c.terminal);
  }
}

}  // namespace
