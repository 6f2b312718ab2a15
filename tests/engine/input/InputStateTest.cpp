/*
 * Checks how an InputState turns raw key, mouse and finger events into answers per frame. A test
 * opens a frame with Frame, feeds it On... calls and reads the queries: down and up edges, deltas,
 * wheel and text last until the next BeginFrame, while held keys, buttons and the mouse position
 * carry over. Finger downs and ups reach listeners at once, but moves are gathered into one update
 * that FinishEvents sends. FingerLog stores the finger events in firing order, so tests can
 * compare whole sequences.
 */
#include "engine/input/InputState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/support/SessionTest.h"

using namespace eng;
using namespace eng::input;

namespace {

class InputStateTest : public SessionTest {
 protected:
  // Starts the next frame at time t.
  void Frame(double t = 0) {
    // The clock is set before BeginFrame so that whatever reads it during the frame sees the new
    // time. Finger ages are differences between these values: down at 1.0 and read at 1.5 gives
    // 0.5.
    world().Clock().unscaledTime = t;
    in.BeginFrame();
  }
  InputState in;
};

TEST_F(InputStateTest, KeyDownHeldUpOverFrames) {
  Frame();
  in.OnKey(Key::W, true);
  EXPECT_TRUE(in.GetKey(Key::W));
  EXPECT_TRUE(in.GetKeyDown(Key::W));
  EXPECT_FALSE(in.GetKeyUp(Key::W));

  Frame();
  in.OnKey(Key::W, true);  // a repeat while held is not a new press
  EXPECT_TRUE(in.GetKey(Key::W));
  EXPECT_FALSE(in.GetKeyDown(Key::W));

  Frame();
  in.OnKey(Key::W, false);
  EXPECT_FALSE(in.GetKey(Key::W));
  EXPECT_TRUE(in.GetKeyUp(Key::W));
  EXPECT_FALSE(in.GetKeyDown(Key::W));

  Frame();
  in.OnKey(Key::W, false);  // an up of a free key is nothing
  EXPECT_FALSE(in.GetKey(Key::W) || in.GetKeyDown(Key::W) || in.GetKeyUp(Key::W));
  EXPECT_FALSE(in.GetKey(Key::A));
}

TEST_F(InputStateTest, PressAndReleaseInOneFrameReportsBothAndIsNotHeld) {
  Frame();
  // Both edges are kept for the frame, while the held state follows the last event.
  in.OnKey(Key::E, true);
  in.OnKey(Key::E, false);
  EXPECT_TRUE(in.GetKeyDown(Key::E));
  EXPECT_TRUE(in.GetKeyUp(Key::E));
  EXPECT_FALSE(in.GetKey(Key::E));
  Frame();
  EXPECT_FALSE(in.GetKeyDown(Key::E) || in.GetKeyUp(Key::E) || in.GetKey(Key::E));
}

TEST_F(InputStateTest, ReleaseAndPressAgainInOneFrameStaysHeld) {
  Frame();
  // This press belongs to an earlier frame, so the release below lets go of a held key, and the
  // down edge read at the end can only come from the second press.
  in.OnKey(Key::Space, true);
  Frame();
  in.OnKey(Key::Space, false);
  in.OnKey(Key::Space, true);
  EXPECT_TRUE(in.GetKeyUp(Key::Space));
  EXPECT_TRUE(in.GetKeyDown(Key::Space));
  EXPECT_TRUE(in.GetKey(Key::Space));
}

TEST_F(InputStateTest, KeyboardAxesAreRaw) {
  // Each direction counts once however many of its keys are held, so Left with A gives -1 and not
  // -2. Opposite keys cancel, and a diagonal stays at 1, 1 without being scaled to unit length.
  struct Case {
    std::vector<Key> held;
    float horizontal, vertical;
  } cases[] = {
      {{}, 0, 0},
      {{Key::D}, 1, 0},
      {{Key::A}, -1, 0},
      {{Key::A, Key::D}, 0, 0},
      {{Key::Right}, 1, 0},
      {{Key::Left, Key::A}, -1, 0},
      {{Key::Left, Key::D}, 0, 0},
      {{Key::W}, 0, 1},
      {{Key::Down}, 0, -1},
      {{Key::S, Key::Up}, 0, 0},
      {{Key::W, Key::D}, 1, 1},
  };
  for (const Case& c : cases) {
    // A new InputState for each row keeps the keys of earlier rows from leaking in. No BeginFrame
    // is needed, since the axes follow the held keys and not the edges.
    InputState s;
    for (Key k : c.held) s.OnKey(k, true);
    EXPECT_EQ(s.GetAxis("Horizontal"), c.horizontal) << c.held.size() << " keys";
    EXPECT_EQ(s.GetAxis("Vertical"), c.vertical) << c.held.size() << " keys";
  }
}

TEST_F(InputStateTest, MouseDeltaSumsWithinAFrameAndResets) {
  Frame();
  // Each call gives the new position and the step that led to it. The steps add up to (4 + 6, -5 -
  // 15) = (10, -20); the axes are a tenth of that with y negated, hence 1.0 and 2.0.
  in.OnMouseMove({104, 95}, {4, -5});
  in.OnMouseMove({110, 80}, {6, -15});
  EXPECT_EQ(in.MousePosition(), Vec2(110, 80));
  EXPECT_EQ(in.MouseDelta(), Vec2(10, -20));
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 1.0f);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), 2.0f);  // moving up is positive
  Frame();
  EXPECT_EQ(in.MouseDelta(), Vec2(0, 0));
  EXPECT_EQ(in.GetAxis("Mouse X"), 0);
  EXPECT_EQ(in.MousePosition(), Vec2(110, 80));
}

TEST_F(InputStateTest, UnknownAxisIsZeroAndWarnsOnce) {
  LogCapture log;
  EXPECT_EQ(in.GetAxis("Jump"), 0);
  EXPECT_EQ(in.GetAxis("Jump"), 0);
  EXPECT_EQ(in.GetAxis("horizontal"), 0);
  // Warnings are counted per name: the two reads of "Jump" share one, and "horizontal" is a second
  // unknown name because axis names are case-sensitive.
  EXPECT_EQ(log.Count("unknown axis"), 2);
}

TEST_F(InputStateTest, MouseButtonsWheelAndTextLastOneFrame) {
  Frame();
  // The button event carries a position too, so MousePosition becomes (5, 6) without a move event.
  in.OnMouseButton(MouseButton::Right, true, {5, 6});
  in.OnWheel(1);
  in.OnWheel(0.5f);
  in.OnText("He");
  in.OnText("llo");
  EXPECT_TRUE(in.GetMouseButtonDown(MouseButton::Right));
  EXPECT_TRUE(in.GetMouseButton(MouseButton::Right));
  EXPECT_FALSE(in.GetMouseButton(MouseButton::Left));
  EXPECT_EQ(in.MousePosition(), Vec2(5, 6));
  EXPECT_FLOAT_EQ(in.Wheel(), 1.5f);
  EXPECT_EQ(in.TextThisFrame(), "Hello");
  Frame();
  EXPECT_FALSE(in.GetMouseButtonDown(MouseButton::Right));
  EXPECT_TRUE(in.GetMouseButton(MouseButton::Right));
  EXPECT_EQ(in.Wheel(), 0);
  EXPECT_EQ(in.TextThisFrame(), "");
  in.OnMouseButton(MouseButton::Right, false, {5, 6});
  EXPECT_TRUE(in.GetMouseButtonUp(MouseButton::Right));
  EXPECT_FALSE(in.GetMouseButton(MouseButton::Right));
}

// Records the finger events in the order they fire.
struct FingerLog {
  // The callbacks capture this, so a FingerLog has to stay where it was built while it is
  // subscribed.
  explicit FingerLog(InputState& in)
      : down(in.onFingerDown.Subscribe([this](const Finger& f) { Add("down", f); })),
        update(in.onFingerUpdate.Subscribe([this](const Finger& f) { Add("update", f); })),
        up(in.onFingerUp.Subscribe([this](const Finger& f) { Add("up", f); })) {}
  void Add(const char* what, const Finger& f) {
    names.push_back(std::string(what) + " " + std::to_string(f.id));
    // A copy, so a test can still check the finger after InputState has changed or dropped its own
    // entry.
    last = f;
  }
  // Declared before the subscriptions, so names and last are built first and destroyed last, and a
  // callback has somewhere to write for as long as a subscription lives.
  std::vector<std::string> names;
  Finger last;
  Event<const Finger&>::Subscription down, update, up;
};

TEST_F(InputStateTest, FingerLifecycle) {
  in.SetScreenSize(1920, 540);  // scaling factor 2
  FingerLog log(in);

  Frame(1.0);
  in.OnFingerDown(7, {100, 200});
  ASSERT_EQ(in.Fingers().size(), 1u);
  // Read only until the next frame begins; later checks look the finger up again, because the list
  // behind this reference changes.
  const Finger& f = in.Fingers()[0];
  EXPECT_EQ(f.id, 7);
  EXPECT_TRUE(f.down);
  EXPECT_FALSE(f.up);
  EXPECT_EQ(f.startPosition, Vec2(100, 200));
  EXPECT_EQ(log.names, std::vector<std::string>{"down 7"});
  in.FinishEvents();
  EXPECT_EQ(log.names.size(), 1u) << "a finger that did not move gets no update";

  Frame(1.5);
  // The two moves merge into one delta from the frame's starting point: (130 - 100, 190 - 200) =
  // (30, -10), doubled by the scaling factor to (60, -20).
  in.OnFingerMove(7, {110, 200});
  in.OnFingerMove(7, {130, 190});
  EXPECT_EQ(log.names.size(), 1u) << "updates wait for FinishEvents";
  in.FinishEvents();
  in.FinishEvents();
  ASSERT_EQ(log.names.size(), 2u) << "one update per frame";
  EXPECT_EQ(log.names[1], "update 7");
  EXPECT_EQ(log.last.delta, Vec2(30, -10));
  EXPECT_EQ(log.last.scaledDelta, Vec2(60, -20));
  const Finger* g = in.FindFinger(7);
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->down);
  EXPECT_EQ(g->position, Vec2(130, 190));
  EXPECT_DOUBLE_EQ(g->age, 0.5);

  Frame(2.0);
  EXPECT_EQ(in.FindFinger(7)->delta, Vec2(0, 0));
  EXPECT_EQ(in.FindFinger(7)->scaledDelta, Vec2(0, 0));
  // Once ended, the finger is gone from FindFinger but stays in Fingers() with up set until the
  // next BeginFrame. Its age is 2.0 - 1.0 = 1.0.
  in.OnFingerUp(7, {130, 190});
  EXPECT_EQ(in.FindFinger(7), nullptr);
  ASSERT_EQ(in.Fingers().size(), 1u) << "an ended finger stays listed for its last frame";
  EXPECT_TRUE(in.Fingers()[0].up);
  EXPECT_EQ(log.names.back(), "up 7");
  EXPECT_DOUBLE_EQ(log.last.age, 1.0);

  Frame(2.1);
  EXPECT_TRUE(in.Fingers().empty());
}

TEST_F(InputStateTest, FingerThatMovesAndEndsInOneFrameGetsItsUpdateFirst) {
  FingerLog log(in);
  Frame();
  in.OnFingerDown(1, {10, 10});
  in.OnFingerMove(1, {20, 10});
  // The pending move has to be reported before the up, or listeners would see an update for a
  // finger that has already ended. The release position counts as movement too: 25 - 10 = 15.
  in.OnFingerUp(1, {25, 10});
  in.FinishEvents();
  EXPECT_EQ(log.names, (std::vector<std::string>{"down 1", "update 1", "up 1"}));
  EXPECT_EQ(in.Fingers()[0].delta, Vec2(15, 0));
  EXPECT_TRUE(in.Fingers()[0].down && in.Fingers()[0].up);
}

TEST_F(InputStateTest, SkippedFinishEventsIsCaughtUpAtTheNextFrame) {
  FingerLog log(in);
  Frame();
  in.OnFingerDown(1, {10, 10});
  in.OnFingerMove(1, {20, 10});
  // BeginFrame sends the update still owed before it clears the deltas, so the listener sees (10,
  // 0) and not zero.
  Frame();
  EXPECT_EQ(log.names, (std::vector<std::string>{"down 1", "update 1"}));
  EXPECT_EQ(log.last.delta, Vec2(10, 0));
}

TEST_F(InputStateTest, FingerIdReusedWithinAFrameIsANewFinger) {
  Frame();
  in.OnFingerDown(3, {1, 1});
  in.OnFingerUp(3, {1, 1});
  in.OnFingerDown(3, {50, 50});
  // The ended finger 3 is still listed beside the new one, so an id is not unique within
  // Fingers(). FindFinger returns the live one.
  ASSERT_EQ(in.Fingers().size(), 2u);
  ASSERT_NE(in.FindFinger(3), nullptr);
  EXPECT_EQ(in.FindFinger(3)->startPosition, Vec2(50, 50));
  in.OnFingerDown(3, {60, 50});  // a second down of a live finger moves it
  EXPECT_EQ(in.Fingers().size(), 2u);
  EXPECT_EQ(in.FindFinger(3)->position, Vec2(60, 50));
  Frame();
  ASSERT_EQ(in.Fingers().size(), 1u);
  EXPECT_FALSE(in.Fingers()[0].up);
}

TEST_F(InputStateTest, ListenerThatAddsFingersDoesNotBreakTheEventItIsIn) {
  // Growing fingers_ from inside a listener reallocates it; the event must not read freed memory.
  auto sub = in.onFingerDown.Subscribe([this](const Finger& f) {
    // Each press triggers the next from inside the event, so id n lands at x = n - 1. The limit
    // ends the recursion at id 20, which sits at x = 19.
    if (f.id < 20) in.OnFingerDown(f.id + 1, f.position + Vec2(1, 0));
  });
  Frame();
  in.OnFingerDown(1, {0, 0});
  EXPECT_EQ(in.Fingers().size(), 20u);
  EXPECT_EQ(in.FindFinger(20)->position, Vec2(19, 0));
}

TEST_F(InputStateTest, FocusLostReleasesEverythingHeld) {
  FingerLog log(in);
  Frame();
  in.OnKey(Key::W, true);
  in.OnKey(Key::LeftShift, true);
  in.OnMouseButton(MouseButton::Left, true, {3, 4});
  in.OnFingerDown(5, {9, 9});
  // Starts a new frame so that the up edges checked below come from the focus loss, with the
  // presses already in the past.
  Frame();
  in.OnFocusLost();
  for (Key k : {Key::W, Key::LeftShift}) {
    EXPECT_FALSE(in.GetKey(k)) << KeyName(k);
    EXPECT_TRUE(in.GetKeyUp(k)) << KeyName(k);
  }
  // A was not held, so losing focus gives it no up edge.
  EXPECT_FALSE(in.GetKeyUp(Key::A));
  EXPECT_FALSE(in.GetMouseButton(MouseButton::Left));
  EXPECT_TRUE(in.GetMouseButtonUp(MouseButton::Left));
  EXPECT_EQ(in.FindFinger(5), nullptr);
  EXPECT_EQ(log.names.back(), "up 5");
  EXPECT_EQ(in.GetAxis("Vertical"), 0);
}

TEST_F(InputStateTest, MouseCanStandInForAFinger) {
  in.SetSimulateTouchWithMouse(true);
  FingerLog log(in);
  Frame();
  in.OnMouseMove({10, 10}, {10, 10});
  EXPECT_TRUE(in.Fingers().empty()) << "hovering is not touching";
  // Only the left button makes a finger; a right press stays a plain mouse event.
  in.OnMouseButton(MouseButton::Right, true, {10, 10});
  EXPECT_TRUE(in.Fingers().empty());
  in.OnMouseButton(MouseButton::Left, true, {10, 10});
  ASSERT_NE(in.FindFinger(kMouseFingerId), nullptr);
  EXPECT_TRUE(in.GetMouseButtonDown(MouseButton::Left)) << "the mouse still reports too";
  Frame();
  in.OnMouseMove({40, 20}, {30, 10});
  // The move is delivered here, so the release below at the same position adds no second update to
  // the log.
  in.FinishEvents();
  EXPECT_EQ(in.FindFinger(kMouseFingerId)->delta, Vec2(30, 10));
  in.OnMouseButton(MouseButton::Left, false, {40, 20});
  EXPECT_EQ(in.FindFinger(kMouseFingerId), nullptr);
  EXPECT_EQ(log.names, (std::vector<std::string>{"down -1", "update -1", "up -1"}));

  Frame();
  in.OnMouseButton(MouseButton::Left, true, {0, 0});
  // Done with the button still down: the finger has to end now, as later mouse events no longer
  // reach it.
  in.SetSimulateTouchWithMouse(false);
  EXPECT_EQ(in.FindFinger(kMouseFingerId), nullptr) << "switching off ends the stand-in finger";
  in.OnMouseButton(MouseButton::Left, false, {0, 0});
  in.OnMouseButton(MouseButton::Left, true, {0, 0});
  EXPECT_EQ(in.FindFinger(kMouseFingerId), nullptr);
}

TEST_F(InputStateTest, ScreenSizeSetsTheScalingFactor) {
  LogCapture log;
  // The factor is 1080 divided by the shorter side, so 1280 x 720 and 720 x 1280 both give 1080 /
  // 720 = 1.5.
  EXPECT_FLOAT_EQ(in.ScalingFactor(), 1080.f / in.ScreenHeight());
  in.SetScreenSize(2400, 1080);
  EXPECT_FLOAT_EQ(in.ScalingFactor(), 1.f);
  in.SetScreenSize(1280, 720);
  EXPECT_FLOAT_EQ(in.ScalingFactor(), 1.5f);
  in.SetScreenSize(720, 1280);  // the same phone held upright: the same gesture, the same value
  EXPECT_FLOAT_EQ(in.ScalingFactor(), 1.5f);
  // A size with a zero side is refused with a warning. The 720 x 1280 set before stays in force,
  // which is why the height still reads 1280.
  in.SetScreenSize(1280, 0);
  EXPECT_EQ(in.ScreenHeight(), 1280);
  EXPECT_FLOAT_EQ(in.ScalingFactor(), 1.5f);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

TEST_F(InputStateTest, WidgetPressesAndQuitOutliveTheFrame) {
  in.QueueWidgetPress("HUD/Laptop/BuyButton");
  in.QueueWidgetPress("HUD/Close");
  in.RequestQuit();
  // The presses and the quit request were made before this BeginFrame and must survive it. Presses
  // leave the queue when they are taken, in the order they were queued, while reading the quit
  // flag does not depend on taking anything.
  Frame();
  EXPECT_EQ(in.TakeWidgetPresses(), (std::vector<std::string>{"HUD/Laptop/BuyButton", "HUD/Close"}));
  EXPECT_TRUE(in.TakeWidgetPresses().empty());
  EXPECT_TRUE(in.QuitRequested());
}

}  // namespace
