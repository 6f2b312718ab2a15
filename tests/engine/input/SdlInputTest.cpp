/*
 * Builds SDL events by hand, feeds them to ApplySdlEvent and reads the result back from an
 * InputState. Small builder functions fill in a zeroed event, and the fixture's Send applies it as
 * if it came from an 800 x 600 window. State gathers over the events of a test, and BeginFrame
 * starts a new frame: it ends one-frame answers such as GetKeyDown while held keys stay held.
 * Tests that need other window sizes or a clean state call ApplySdlEvent on an InputState of their
 * own.
 */
#include "engine/input/SdlInput.h"

#include <SDL_touch.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Log.h"
#include "tests/support/SessionTest.h"

using namespace eng;
using namespace eng::input;

namespace {

// Shares its name with the type in Key::W. That still compiles, because name lookup before ::
// skips functions.
SDL_Event Key(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}
SDL_Event Motion(int x, int y, int xrel, int yrel, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  return e;
}
SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event Wheel(int y, float preciseY) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.preciseY = preciseY;
  return e;
}
// x and y are fractions of the window from 0 to 1, as SDL reports fingers, not pixels.
SDL_Event Touch(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

class SdlInputTest : public SessionTest {
 protected:
  // The size turns finger fractions into pixels: (0.5, 0.25) becomes (400, 150).
  void Send(const SDL_Event& e) { ApplySdlEvent(e, in, 800, 600); }
  InputState in;
};

TEST_F(SdlInputTest, KeysByScancodeAndRepeatsIgnored) {
  in.BeginFrame();
  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
  EXPECT_TRUE(in.GetKeyDown(Key::W));
  in.BeginFrame();
  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_W, 1));
  // The new frame cleared the first press, so a true here could only come from the repeat.
  EXPECT_FALSE(in.GetKeyDown(Key::W));
  EXPECT_TRUE(in.GetKey(Key::W));
  // A repeat carrying a key that is not held must not press it either.
  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_E, 1));
  EXPECT_FALSE(in.GetKey(Key::E));
  Send(Key(SDL_KEYUP, SDL_SCANCODE_W));
  EXPECT_TRUE(in.GetKeyUp(Key::W));
  EXPECT_FALSE(in.GetKey(Key::W));
  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_LALT));
  EXPECT_TRUE(in.GetKeyDown(Key::LeftAlt));
}

TEST_F(SdlInputTest, MouseMotionUsesRelativeDeltaAndSkipsTouchSynthesised) {
  in.BeginFrame();
  // In relative mode the position stays put while xrel/yrel carry the motion.
  Send(Motion(400, 300, 12, -7));
  Send(Motion(400, 300, 3, -1));
  EXPECT_EQ(in.MousePosition(), Vec2(400, 300));
  // The events of one frame add up: 12 + 3 = 15 and -7 - 1 = -8.
  EXPECT_EQ(in.MouseDelta(), Vec2(15, -8));
  Send(Motion(10, 10, 50, 50, SDL_TOUCH_MOUSEID));
  Send(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID));
  // Had the touch-made motion counted, the delta would now be (65, 42).
  EXPECT_EQ(in.MouseDelta(), Vec2(15, -8));
  EXPECT_FALSE(in.GetMouseButton(MouseButton::Left));
}

TEST_F(SdlInputTest, MouseButtons) {
  struct Case {
    Uint8 sdl;
    MouseButton button;
  } cases[] = {{SDL_BUTTON_LEFT, MouseButton::Left},
               {SDL_BUTTON_RIGHT, MouseButton::Right},
               {SDL_BUTTON_MIDDLE, MouseButton::Middle}};
  for (const Case& c : cases) {
    // A fresh state for each case, so a button left over from the previous one cannot satisfy the
    // checks.
    InputState s;
    ApplySdlEvent(Button(SDL_MOUSEBUTTONDOWN, c.sdl, 20, 30), s, 800, 600);
    EXPECT_TRUE(s.GetMouseButtonDown(c.button)) << int(c.sdl);
    EXPECT_EQ(s.MousePosition(), Vec2(20, 30));
    ApplySdlEvent(Button(SDL_MOUSEBUTTONUP, c.sdl, 20, 30), s, 800, 600);
    EXPECT_TRUE(s.GetMouseButtonUp(c.button)) << int(c.sdl);
  }
  // The extra button has no counterpart here and must not be taken for one of the three.
  Send(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 0, 0));
  for (MouseButton b : {MouseButton::Left, MouseButton::Right, MouseButton::Middle})
    EXPECT_FALSE(in.GetMouseButton(b));
}

TEST_F(SdlInputTest, WheelPrefersThePreciseAmount) {
  in.BeginFrame();
  // With no precise amount the whole steps are used.
  Send(Wheel(-1, 0));
  EXPECT_FLOAT_EQ(in.Wheel(), -1);
  in.BeginFrame();
  Send(Wheel(0, 0.25f));
  EXPECT_FLOAT_EQ(in.Wheel(), 0.25f);
}

TEST_F(SdlInputTest, FingersAreScaledToTheWindowInPixels) {
  in.BeginFrame();
  Send(Touch(SDL_FINGERDOWN, 42, 0.5f, 0.25f));
  const Finger* f = in.FindFinger(42);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->position, Vec2(400, 150));
  Send(Touch(SDL_FINGERMOTION, 42, 0.75f, 0.25f));
  // A quarter of the width further: 0.25 * 800 = 200 pixels.
  EXPECT_EQ(in.FindFinger(42)->delta, Vec2(200, 0));
  Send(Touch(SDL_FINGERUP, 42, 0.75f, 0.5f));
  EXPECT_EQ(in.FindFinger(42), nullptr);
  // A lifted finger is no longer found by id, but stays in the list this frame with its last
  // position, (0.75 * 800, 0.5 * 600).
  ASSERT_EQ(in.Fingers().size(), 1u);
  EXPECT_EQ(in.Fingers()[0].position, Vec2(600, 300));

  // Without a window size the input's screen size is used.
  InputState s;
  s.SetScreenSize(1000, 500);
  ApplySdlEvent(Touch(SDL_FINGERDOWN, 1, 0.5f, 0.5f), s, 0, 0);
  EXPECT_EQ(s.FindFinger(1)->position, Vec2(500, 250));
}

TEST_F(SdlInputTest, FingersSynthesisedFromTheMouseAreIgnored) {
  Send(Touch(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  EXPECT_TRUE(in.Fingers().empty());
}

TEST_F(SdlInputTest, TextFocusAndQuit) {
  in.BeginFrame();
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::strcpy(t.text.text, "h\xC3\xA9");
  Send(t);
  EXPECT_EQ(in.TextThisFrame(), "h\xC3\xA9");

  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_D));
  Send(Touch(SDL_FINGERDOWN, 3, 0.1f, 0.1f));
  Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_TRUE(in.GetKey(Key::D));
  Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(in.GetKey(Key::D));
  EXPECT_EQ(in.FindFinger(3), nullptr);

  // Losing focus released the key, so it is pressed again to show that going to the background
  // releases it too.
  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_D));
  SDL_Event bg{};
  bg.type = SDL_APP_WILLENTERBACKGROUND;
  Send(bg);
  EXPECT_FALSE(in.GetKey(Key::D));

  EXPECT_FALSE(in.QuitRequested());
  SDL_Event q{};
  q.type = SDL_QUIT;
  Send(q);
  EXPECT_TRUE(in.QuitRequested());
}

}  // namespace
