/*
 * Checks that ScriptedInput plays a timed text script into an InputState on the right frames. Load
 * parses lines of a time, a command and its arguments; each Step then moves the clock on by 1/60
 * s, begins a frame, lets Apply feed in what is due and closes the frame with FinishEvents. A
 * script time multiplied by 60 gives its frame, so 0.5 s is frame 30. Key, mouse, touch, text,
 * widget and quit results are read from the InputState, while shots are taken from the script.
 * Other tests cover loading errors and frames on which the game is not ready.
 */
#include "engine/input/ScriptedInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/support/SessionTest.h"

using namespace eng;
using namespace eng::input;

namespace {

class ScriptedInputTest : public SessionTest {
 protected:

  void Load(std::string_view text) {
    std::string error;
    // A failed ASSERT leaves only this helper; the calling test carries on with whatever was
    // loaded.
    ASSERT_TRUE(script.LoadText(text, &error)) << error;
  }
  // One 60 Hz frame. Frame k runs at game time k/60, summed frame by frame as a game loop does.
  void Step() {
    ++frame;
    t += 1.0 / 60.0;
    world().Clock().unscaledTime = t;
    // BeginFrame has to come before Apply, or it would wipe the edges Apply has just made.
    // FinishEvents comes last so that finger updates hold the whole frame's movement.
    in.BeginFrame();
    script.Apply(t, in);
    in.FinishEvents();
  }
  // Steps up to frame `last`; returns the frames on which `pred` held.
  std::vector<int> FramesWhere(int last, const std::function<bool()>& pred) {
    std::vector<int> out;
    // Continues from the current frame, so successive calls cover separate ranges: after a call up
    // to 130, the next one starts at 131.
    while (frame < last) {
      Step();
      if (pred()) out.push_back(frame);
    }
    return out;
  }
  // Only moves forward; a frame already reached makes this do nothing.
  void RunTo(int last) {
    while (frame < last) Step();
  }

  InputState in;
  ScriptedInput script;
  int frame = 0;
  double t = 0;
};

using Frames = std::vector<int>;

TEST_F(ScriptedInputTest, KeyEventsLandOnTheirFrame) {
  // A line runs on the first frame that reaches its time: 0.51 x 60 = 30.6 gives frame 31. W is
  // held on frames 30 to 59, 30 in all, as the release lands on frame 60.
  Load("0.50 key down W\n"
       "0.51 key down A\n"
       "1.00 key up W\n"
       "1.00 key up A\n");
  std::vector<int> wDown, aDown, wHeld, wUp;
  while (frame < 70) {
    Step();
    if (in.GetKeyDown(Key::W)) wDown.push_back(frame);
    if (in.GetKeyDown(Key::A)) aDown.push_back(frame);
    if (in.GetKey(Key::W)) wHeld.push_back(frame);
    if (in.GetKeyUp(Key::W)) wUp.push_back(frame);
  }
  EXPECT_EQ(wDown, Frames{30});
  EXPECT_EQ(aDown, Frames{31});
  EXPECT_EQ(wUp, Frames{60});
  ASSERT_EQ(wHeld.size(), 30u);
  EXPECT_EQ(wHeld.front(), 30);
  EXPECT_EQ(wHeld.back(), 59);
  EXPECT_TRUE(script.Finished());
}

TEST_F(ScriptedInputTest, TapSpansTwoFramesAndBackToBackTapsBothCount) {
  // 1.0166667 is a hair more than 61/60 and must still land on frame 61, so due times are compared
  // with a little slack.
  Load("1.0 key tap E\n"
       "1.0166667 key tap E\n"  // the very next frame
       "2.0 key tap Space\n");
  std::vector<int> down, up, held;
  while (frame < 130) {
    Step();
    if (in.GetKeyDown(Key::E)) down.push_back(frame);
    if (in.GetKeyUp(Key::E)) up.push_back(frame);
    if (in.GetKey(Key::E)) held.push_back(frame);
  }
  // A tap releases on the frame after its press. Frame 61 therefore has the first tap's release
  // followed by the second tap's press, and E stays held through it.
  EXPECT_EQ(down, (Frames{60, 61}));
  EXPECT_EQ(up, (Frames{61, 62}));
  EXPECT_EQ(held, (Frames{60, 61}));
}

TEST_F(ScriptedInputTest, HoldReleasesAfterItsDuration) {
  // E goes down on frame 60 and up at 1.0 + 1.2 = 2.2 s, frame 132, so it is held for 72 frames.
  // Even a zero hold keeps its key down for one frame.
  Load("1.0 key hold E 1.2\n"
       "1.0 key hold G 0\n");
  std::vector<int> eUp, gUp;
  int eHeld = 0;
  while (frame < 140) {
    Step();
    if (in.GetKeyUp(Key::E)) eUp.push_back(frame);
    if (in.GetKeyUp(Key::G)) gUp.push_back(frame);
    if (in.GetKey(Key::E)) ++eHeld;
  }
  EXPECT_EQ(eUp, Frames{132});
  EXPECT_EQ(eHeld, 72);
  EXPECT_EQ(gUp, Frames{61}) << "a zero hold is a tap";
  EXPECT_TRUE(script.Finished());
}

TEST_F(ScriptedInputTest, MouseMovesPositionsAndClicks) {
  Load("0.5 mouse pos 640 360\n"
       "0.5 mouse move 10 -5\n"
       "1.0 mouse click left 100 120\n"
       "1.5 mouse move 5000 -5000\n"
       "2.0 mouse down right\n"
       "2.1 mouse up right\n"
       "2.5 wheel -2\n");
  RunTo(30);
  // Lines with the same time run in file order: the cursor goes from (0, 0) to (640, 360) and then
  // by (10, -5). Both steps count in the delta.
  EXPECT_EQ(in.MousePosition(), Vec2(650, 355));
  EXPECT_EQ(in.MouseDelta(), Vec2(650, 355));
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 65.f);
  RunTo(31);
  EXPECT_EQ(in.MouseDelta(), Vec2(0, 0));

  RunTo(60);
  EXPECT_TRUE(in.GetMouseButtonDown(MouseButton::Left));
  EXPECT_EQ(in.MousePosition(), Vec2(100, 120));
  RunTo(61);
  EXPECT_TRUE(in.GetMouseButtonUp(MouseButton::Left));
  EXPECT_FALSE(in.GetMouseButton(MouseButton::Left));

  RunTo(90);
  EXPECT_EQ(in.MouseDelta(), Vec2(5000, -5000)) << "the delta is what the mouse did";
  EXPECT_EQ(in.MousePosition(), Vec2(in.ScreenWidth() - 1, 0)) << "the cursor stops at the edge";

  // Down on frame 120 and up on frame 126, so the button is held on 120 to 125. The scan runs on
  // to 130, and the next one picks up from there to find the wheel on frame 150.
  EXPECT_EQ(FramesWhere(130, [&] { return in.GetMouseButton(MouseButton::Right); }).size(), 6u);
  EXPECT_EQ(FramesWhere(150, [&] { return in.Wheel() == -2.f; }), Frames{150});
}

TEST_F(ScriptedInputTest, TouchDownMoveUp) {
  Load("3.00 touch down 1 200 500\n"
       "3.10 touch move 1 260 500\n"
       "3.20 touch up 1\n");
  RunTo(180);
  ASSERT_NE(in.FindFinger(1), nullptr);
  EXPECT_TRUE(in.FindFinger(1)->down);
  RunTo(186);
  EXPECT_EQ(in.FindFinger(1)->delta, Vec2(60, 0));
  RunTo(192);
  ASSERT_EQ(in.Fingers().size(), 1u);
  EXPECT_TRUE(in.Fingers()[0].up);
  // The up line gives no position, so the finger ends where it last was.
  EXPECT_EQ(in.Fingers()[0].position, Vec2(260, 500));
  // Rounded to whole frames, because the summed clock need not give exactly 0.2 s: 192 - 180 = 12.
  EXPECT_DOUBLE_EQ(std::round(in.Fingers()[0].age * 60), 12);
}

TEST_F(ScriptedInputTest, DragMovesEveryFrameAndEnds) {
  Load("3.0 touch drag 2 900 400 1000 400 0.5\n");
  int updates = 0;
  auto sub = in.onFingerUpdate.Subscribe([&](const Finger&) { ++updates; });
  RunTo(180);
  ASSERT_EQ(in.Fingers().size(), 1u);
  EXPECT_TRUE(in.Fingers()[0].down);
  EXPECT_EQ(in.Fingers()[0].position, Vec2(900, 400));
  // A drag under way keeps the script unfinished, although its only line has already started.
  EXPECT_FALSE(script.Finished());
  while (frame < 210) {
    Step();
    ASSERT_EQ(in.Fingers().size(), 1u) << "frame " << frame;
    const Finger& f = in.Fingers()[0];
    // The path is linear over 0.5 s, or 30 frames: frame 195 is halfway, at x = 950. The last move
    // and the release share frame 210.
    EXPECT_NEAR(f.position.x, 900 + 100.0 * (frame - 180) / 30, 1e-3) << "frame " << frame;
    EXPECT_NEAR(f.delta.x, 100.0 / 30, 1e-3) << "frame " << frame;
    EXPECT_EQ(f.up, frame == 210) << "frame " << frame;
  }
  EXPECT_EQ(in.Fingers()[0].position, Vec2(1000, 400));
  // One update for each of the frames 181 to 210; the press on frame 180 makes none.
  EXPECT_EQ(updates, 30);
  EXPECT_TRUE(script.Finished());
  Step();
  EXPECT_TRUE(in.Fingers().empty());
}

TEST_F(ScriptedInputTest, WidgetPressesTextAndQuit) {
  // In a press line the # comment and the spaces before it are cut off, while spaces inside the
  // path stay. A text line takes the rest of the line as it is, with double spaces and # included.
  Load("4.0 press HUD/Laptop Panel/Buy Button   # buy the first box\n"
       "5.0 text Hello  world # typed as is\n"
       "6.0 quit\n");
  RunTo(239);
  EXPECT_TRUE(in.TakeWidgetPresses().empty());
  RunTo(240);
  EXPECT_EQ(in.TakeWidgetPresses(), std::vector<std::string>{"HUD/Laptop Panel/Buy Button"});
  RunTo(300);
  EXPECT_EQ(in.TextThisFrame(), "Hello  world # typed as is");
  RunTo(359);
  EXPECT_FALSE(in.QuitRequested());
  EXPECT_FALSE(script.Finished());
  RunTo(360);
  EXPECT_TRUE(in.QuitRequested());
  EXPECT_TRUE(script.QuitRequested());
  EXPECT_TRUE(script.Finished());
}

// A shot asks for a picture on its frame; each is handed out once, in file order.
TEST_F(ScriptedInputTest, ShotsAreHandedOutOnTheirFrameOnce) {
  // As with press, a name may hold spaces and a trailing comment is dropped.
  Load("1.0 shot /tmp/a b.png\n"
       "1.0 shot cart.png  # after the first\n"
       "2.0 shot later.png\n");
  RunTo(59);
  EXPECT_TRUE(script.TakeShots().empty());
  RunTo(60);
  EXPECT_EQ(script.TakeShots(), (std::vector<std::string>{"/tmp/a b.png", "cart.png"}));
  EXPECT_TRUE(script.TakeShots().empty());
  RunTo(120);
  EXPECT_EQ(script.TakeShots(), std::vector<std::string>{"later.png"});
}

TEST_F(ScriptedInputTest, ALateFrameAppliesEverythingDueInOrder) {
  Load("0.5 key down W\n"
       "1.0 key up W\n"
       "1.5 touch drag 4 0 0 30 0 0.2\n"
       "20 key down Q\n");
  in.BeginFrame();
  // One call jumps straight to 10 s, past the end of the drag at 1.7 s. W gets both of its edges
  // at once, but the drag only presses here and makes its final move and release on the next
  // Apply.
  script.Apply(10.0, in);
  EXPECT_TRUE(in.GetKeyDown(Key::W));
  EXPECT_TRUE(in.GetKeyUp(Key::W));
  EXPECT_FALSE(in.GetKey(Key::W));
  ASSERT_NE(in.FindFinger(4), nullptr) << "a drag's press gets a frame of its own";
  EXPECT_FALSE(in.GetKey(Key::Q));
  in.BeginFrame();
  script.Apply(10.1, in);
  EXPECT_EQ(in.FindFinger(4), nullptr);
  EXPECT_EQ(in.Fingers()[0].position, Vec2(30, 0));
  // The line at 20 s is still waiting.
  EXPECT_FALSE(script.Finished());
}

// Frames before the game takes input: nothing starts, the lines that fall due wait.
TEST_F(ScriptedInputTest, LinesDueBeforeTheGameIsReadyStartOnItsFirstReadyFrame) {
  Load("0.5 key hold E 0.5\n"
       "0.6 key tap G\n"
       "1.5 key down W\n");
  LogCapture log;
  // The same order as Step, with the ready flag passed on; while it is false, Apply starts no
  // lines.
  auto step = [&](bool ready) {
    ++frame;
    t += 1.0 / 60.0;
    world().Clock().unscaledTime = t;
    in.BeginFrame();
    script.Apply(t, in, ready);
    in.FinishEvents();
  };
  std::vector<int> eDown, eUp, gDown, wDown;
  while (frame < 120) {
    // Tested before step raises the counter, so frame 59 here means that frame 60 is about to run.
    step(frame >= 59);  // ready from frame 60 (1 s)
    if (in.GetKeyDown(Key::E)) eDown.push_back(frame);
    if (in.GetKeyUp(Key::E)) eUp.push_back(frame);
    if (in.GetKeyDown(Key::G)) gDown.push_back(frame);
    if (in.GetKeyDown(Key::W)) wDown.push_back(frame);
  }
  EXPECT_EQ(eDown, Frames{60});
  // The hold is timed from its late start, 1.0 + 0.5 = 1.5 s or frame 90. Timed from the script's
  // 0.5 s it would be due at 1.0 s, the very frame it starts on.
  EXPECT_EQ(eUp, Frames{90}) << "the hold that waited lasts its full half second";
  EXPECT_EQ(gDown, Frames{60});
  EXPECT_EQ(wDown, Frames{90}) << "a line due after the wait keeps its own time";
  EXPECT_EQ(log.Count("waited for the game to be ready"), 1) << log.Joined();
  EXPECT_TRUE(log.Contains("input script: lines 1-2 (due from 0.5 s) waited for the game to be ready and start at 1 s"))
      << log.Joined();
  script.ReportUnapplied();
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
}

TEST_F(ScriptedInputTest, LinesThatNeverGotAReadyGameAreReportedOnce) {
  Load("0.5 key down W\n"
       "0.7 quit\n"
       "9.0 key up W\n");
  LogCapture log;
  // Runs to about 1 s without the game ever being ready. The lines at 0.5 and 0.7 s fell due and
  // were held back; the one at 9 s was not yet due, so the report counts two.
  for (int i = 0; i < 60; ++i) {
    t += 1.0 / 60.0;
    in.BeginFrame();
    script.Apply(t, in, false);
  }
  EXPECT_FALSE(in.GetKey(Key::W));
  EXPECT_FALSE(in.QuitRequested());
  script.ReportUnapplied();
  // The second call adds nothing, which keeps the warning count at one.
  script.ReportUnapplied();
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("input script: 2 lines from line 1 (0.5 s) never applied")) << log.Joined();
}

TEST_F(ScriptedInputTest, EveryBadLineIsReportedWithItsNumberAndTheRestLoads) {
  const char* text =
      "0.5 key down W\n"                   // 1
      "# a comment\n"                      // 2
      "\n"                                 // 3
      "abc key down W\n"                   // 4
      "0.6 jump\n"                         // 5
      "0.7 key down Foo\n"                 // 6
      "0.8 key press W\n"                  // 7
      "0.9 mouse down thumb\n"             // 8
      "1.0 mouse move 10\n"                // 9
      "1.0 touch down x 1 2\n"             // 10
      "1.0 key hold E -1\n"                // 11
      "1.0 wheel up\n"                     // 12
      "0.2 key up W\n"                     // 13
      "1.1 key up W   # let go\r\n"        // 14
      "-1 quit\n"                          // 15
      "1.2 touch drag 1 0 0 10 10 nan\n"   // 16
      "1.3 press   # nothing to press\n"   // 17
      "1.3 quit now\n"                     // 18
      "1.4\n"                              // 19
      "1.5 text  two  words\n"             // 20
      "1.6 key down W extra\n"             // 21
      "1.7 touch up 1 5\n"                 // 22
      "1.8 shot  # of nothing\n";          // 23
  struct Expected {
    int line;
    const char* fragment;
  } expected[] = {
      {4, "bad time \"abc\""},
      {5, "unknown command \"jump\""},
      {6, "unknown key \"Foo\""},
      {7, "key down|up|tap|hold"},
      {8, "unknown mouse button \"thumb\""},
      {9, "mouse move <dx> <dy>"},
      {10, "bad finger id \"x\""},
      {11, "negative"},
      {12, "bad number \"up\""},
      {13, "earlier than the line before"},
      {15, "bad time \"-1\""},
      {16, "bad number \"nan\""},
      {17, "press <widget path>"},
      {18, "\"quit\""},
      {19, "missing command"},
      {21, "key down|up|tap <key>"},
      {22, "touch up <id> [<x> <y>]"},
      {23, "shot <file name>"},
  };
  LogCapture log;
  std::string error;
  EXPECT_FALSE(script.LoadText(text, &error, "script"));
  for (const Expected& e : expected) {
    std::string head = "script:" + std::to_string(e.line) + ": ";
    size_t at = error.find(head);
    ASSERT_NE(at, std::string::npos) << "no report for line " << e.line << " in\n" << error;
    // Cuts out the one report so the fragment has to appear in the message for this very line. The
    // last report has no newline after it; find then returns npos, and substr stops at the end of
    // the string.
    std::string reported = error.substr(at, error.find('\n', at) - at);
    EXPECT_NE(reported.find(e.fragment), std::string::npos) << reported;
  }
  // Reports are separated by newlines with none at the end, hence the + 1. The equal count shows
  // that no good, blank or comment line was reported.
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n') + 1, static_cast<long>(std::size(expected))) << error;
  EXPECT_EQ(log.CountLevel(LogLevel::Error), static_cast<int>(std::size(expected)));
  EXPECT_EQ(script.EventCount(), 3u);  // lines 1, 14 and 20

  // Frame 65 is the last before the valid release at 1.1 s, which is frame 66.
  RunTo(65);
  EXPECT_TRUE(in.GetKey(Key::W)) << "the bad \"0.2 key up W\" was skipped";
  RunTo(66);
  EXPECT_TRUE(in.GetKeyUp(Key::W));
  RunTo(90);
  EXPECT_EQ(in.TextThisFrame(), "two  words");
}

TEST_F(ScriptedInputTest, LoadFileNamesTheFileInItsReports) {
  std::string path = ::testing::TempDir() + "scripted_input_test.txt";
  {
    // The inner block closes the stream, so the text is written out before LoadFile opens the
    // file.
    std::ofstream out(path);
    out << "0.1 key down W\n0.2 key sideways W\n";
  }
  std::string error;
  EXPECT_FALSE(script.LoadFile(path, &error));
  EXPECT_NE(error.find(path + ":2: "), std::string::npos) << error;
  // LoadFile returned false, yet the valid line is kept.
  EXPECT_EQ(script.EventCount(), 1u);
  std::remove(path.c_str());

  EXPECT_FALSE(script.LoadFile(path, &error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  // A file that cannot be opened also clears the events of the load before, so nothing old is left
  // to play.
  EXPECT_EQ(script.EventCount(), 0u);
  EXPECT_TRUE(script.Finished());
}

TEST_F(ScriptedInputTest, TouchUpOfAFingerThatIsNotDownWarns) {
  Load("0.1 touch up 9\n0.2 touch move 9 1 1\n");
  LogCapture log;
  RunTo(20);
  // Neither a move nor an up creates a finger: each logs a warning naming its script line and is
  // otherwise ignored.
  EXPECT_EQ(log.Count("finger 9 is not down"), 2);
  EXPECT_TRUE(log.Contains(":1: "));
  EXPECT_TRUE(in.Fingers().empty());
}

}  // namespace
