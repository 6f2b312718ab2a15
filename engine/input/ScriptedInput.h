#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputState.h"

namespace eng::input {

// Timed input from a text file, applied through the same InputState calls a person's input goes
// through. One event per line, "<seconds> <command> <arguments>"; times are game seconds since
// start and never decrease from one line to the next. '#' starts a comment (at the start of a
// line, or after a space; `text` takes the rest of its line as is). Blank lines are fine.
//
//   0.50 key down W            2.00 key up W
//   2.10 key tap E             down this frame, up the next
//   1.0  key hold E 1.2        down now, up 1.2 s later
//   1.00 mouse move 120 -30    relative movement in pixels (the cursor moves too, clamped to
//                              the screen, as SDL does)
//   1.00 mouse pos 640 360     cursor to a position (the difference is this frame's delta)
//   1.1  mouse down left       1.2 mouse up left        (left, right, middle)
//   1.0  mouse click left 640 360   cursor there, down this frame, up the next
//   1.0  wheel 1
//   3.00 touch down 1 200 500  3.10 touch move 1 260 500
//   3.20 touch up 1            (optionally "touch up 1 x y"; otherwise where the finger is)
//   3.0  touch drag 2 900 400 1000 400 0.5   down, moved linearly every frame, up after 0.5 s
//   4.00 press HUD/Menu/OkButton             queue a widget press (InputState::TakeWidgetPresses)
//   5.0  text Hello world      typed text
//   5.5  shot /tmp/cart.png    a picture of the window at the end of this frame (TakeShots)
//   6.0  quit                  InputState::RequestQuit
//
// Something that lasts (tap, hold, click, drag) always ends on a later frame than it began, so
// the game sees the press.
class ScriptedInput {
 public:
  // Both replace what was loaded before. Every bad line is reported (in *error, one per line,
  // "<source>:<line>: <problem>", and in the log) and skipped; the good lines are loaded.
  // Return false if anything was reported.
  bool LoadFile(const std::string& path, std::string* error);
  bool LoadText(std::string_view text, std::string* error, std::string_view sourceName = "input script");

  // Once per frame, after InputState::BeginFrame(): continues the taps, holds, clicks and drags
  // of earlier frames, then applies every event due by gameTime (within a microsecond) that has
  // not been applied yet, in file order. Pass a time that keeps running while the game is paused
  // (unscaled time) if the script must drive menus.
  //
  // While `ready` is false (the game is still loading and would not see the input) nothing new
  // is applied: lines that fall due wait, and the first ready frame applies them in file order as
  // if that were their time (a hold or drag that waited lasts its full length from then). The log
  // says which lines waited.
  void Apply(double gameTime, InputState& input, bool ready = true);
  // When the run ends: logs a warning naming the lines that fell due while the game was not
  // ready and so were never applied (nothing when there are none). Once per load.
  void ReportUnapplied();

  // The pictures asked for by "shot" lines applied so far and not yet taken, in file order.
  std::vector<std::string> TakeShots() { return std::exchange(shots_, {}); }

  bool Finished() const { return next_ >= actions_.size() && ongoing_.empty(); }
  bool QuitRequested() const { return quit_; }
  size_t EventCount() const { return actions_.size(); }
  double LastEventTime() const { return actions_.empty() ? 0.0 : actions_.back().time; }

 private:
  enum class Kind {
    KeyDown, KeyUp, KeyHold,  // a tap is a hold of 0 s
    MouseMove, MousePos, MouseDown, MouseUp, MouseClick, Wheel,
    TouchDown, TouchMove, TouchUp, TouchDrag,
    Press, Text, Shot, Quit
  };
  struct Action {
    double time = 0;
    int line = 0;
    Kind kind = Kind::Quit;
    Key key = Key::Unknown;
    MouseButton button = MouseButton::Left;
    int64_t id = 0;
    Vec2 a{0, 0}, b{0, 0};
    bool hasPos = false;
    float amount = 0;
    double duration = 0;
    std::string text;
  };
  struct Ongoing {
    Action action;
    int64_t startFrame = 0;
    double startTime = 0;  // the line's time, or the frame it waited for
  };
  void Reset();
  void Start(const Action& a, double startTime, InputState& input);
  // Lines from next_ on that are due by this time.
  size_t DueBy(double gameTime) const;
  // True when finished.
  bool Continue(const Ongoing& o, double gameTime, InputState& input);

  std::string source_;
  std::vector<Action> actions_;
  size_t next_ = 0;
  std::vector<Ongoing> ongoing_;
  int64_t frame_ = 0;
  bool quit_ = false;
  std::vector<std::string> shots_;
  double notReadyUntil_ = -1;  // the time of the last frame the game was not ready (-1: none yet)
  bool reported_ = false;
};

}  // namespace eng::input
