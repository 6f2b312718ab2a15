#pragma once
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/input/Keys.h"

namespace eng::input {

// One touch (or the mouse standing in for one). Positions are pixels, top-left origin.
struct Finger {
  int64_t id = 0;
  Vec2 position{0, 0};
  Vec2 startPosition{0, 0};
  Vec2 delta{0, 0};        // movement this frame
  Vec2 scaledDelta{0, 0};  // delta x ScalingFactor(): the same gesture gives the same value on any screen
  bool down = false;       // began this frame
  bool up = false;         // ended this frame
  double age = 0;          // unscaled seconds since it began, as of this frame's BeginFrame()
};

// The id the mouse's left button uses when it stands in for a finger.
constexpr int64_t kMouseFingerId = -1;

// The per-frame input the game reads. Each frame:
//   1. BeginFrame()                 clears this frame's flags, deltas, text and ended fingers
//   2. the event sources apply      ApplySdlEvent(...), ScriptedInput::Apply(...): both go
//      through the On* calls below, so the game cannot tell them apart
//   3. FinishEvents()               fires onFingerUpdate once for each finger that moved
//   4. the game reads the queries
// A key pressed and released within one frame reports both GetKeyDown and GetKeyUp that frame and
// is not held afterwards.
class InputState {
 public:
  InputState();

  // Start of a frame, before any event of the frame is applied. Finger ages are measured against
  // eng::Time::unscaledTime(), so the frame loop advances Time before calling this.
  void BeginFrame();
  // After every event source has been applied: fires onFingerUpdate for each finger that moved
  // this frame (BeginFrame() does it too if this was skipped, a frame late).
  void FinishEvents();

  // ---- events -------------------------------------------------------------------------------
  void OnKey(Key key, bool down);
  // pos: new cursor position; delta: movement in pixels (relative, so it works with a locked
  // cursor). Deltas of one frame add up.
  void OnMouseMove(Vec2 pos, Vec2 delta);
  void OnMouseButton(MouseButton button, bool down, Vec2 pos);
  void OnWheel(float amount);  // positive = away from the user; one notch = 1
  void OnFingerDown(int64_t id, Vec2 pixelPos);
  void OnFingerMove(int64_t id, Vec2 pixelPos);
  void OnFingerUp(int64_t id, Vec2 pixelPos);
  void OnText(std::string utf8);
  // Everything held is released this frame (keys and buttons report Up, fingers end).
  void OnFocusLost();

  // ---- keys and mouse -----------------------------------------------------------------------
  bool GetKey(Key key) const;      // held
  bool GetKeyDown(Key key) const;  // went down this frame
  bool GetKeyUp(Key key) const;    // went up this frame
  bool GetMouseButton(MouseButton b) const;
  bool GetMouseButtonDown(MouseButton b) const;
  bool GetMouseButtonUp(MouseButton b) const;
  Vec2 MousePosition() const { return mousePos_; }  // pixels, top-left origin
  Vec2 MouseDelta() const { return mouseDelta_; }   // this frame, pixels, y down
  float Wheel() const { return wheel_; }            // this frame
  const std::string& TextThisFrame() const { return text_; }

  // Named axes, raw (no smoothing):
  //   "Horizontal"  D/Right = +1, A/Left = -1 (both held: 0)
  //   "Vertical"    W/Up = +1, S/Down = -1
  //   "Mouse X"     mouse delta this frame x 0.1 per pixel, right positive
  //   "Mouse Y"     mouse delta this frame x 0.1 per pixel, up positive
  // An unknown name gives 0 and one warning per name.
  float GetAxis(std::string_view name) const;
  static constexpr float kMouseAxisPerPixel = 0.1f;

  // ---- touch --------------------------------------------------------------------------------
  // Active fingers in the order they began, plus those that ended this frame (up == true).
  const std::vector<Finger>& Fingers() const { return fingers_; }
  // The active finger with this id, or nullptr.
  const Finger* FindFinger(int64_t id) const;
  // kReferenceHeight / the screen's shorter side (its height when wider than tall): multiply
  // pixel deltas by it to get the same value for the same gesture on any screen, held either way.
  float ScalingFactor() const { return scaling_; }
  static constexpr float kReferenceHeight = 1080.f;

  // Fired as the events are applied, with a copy of the finger: down on OnFingerDown, up on
  // OnFingerUp. Update fires at most once per frame per finger, from FinishEvents(), with the
  // frame's summed delta; a finger that moves and ends in the same frame gets its update just
  // before its up.
  Event<const Finger&> onFingerDown, onFingerUpdate, onFingerUp;

  // The left mouse button acts as finger kMouseFingerId (desktop testing of touch controls).
  void SetSimulateTouchWithMouse(bool on);
  bool SimulateTouchWithMouse() const { return simulateTouch_; }

  // ---- screen -------------------------------------------------------------------------------
  // The coordinate space of mouse and finger positions. Non-positive sizes are refused (warning).
  void SetScreenSize(int width, int height);
  int ScreenWidth() const { return screenW_; }
  int ScreenHeight() const { return screenH_; }

  // ---- cursor lock --------------------------------------------------------------------------
  // The game asks; the platform layer applies the request and reports what it got.
  void RequestCursorLock(bool locked) { lockRequested_ = locked; }
  bool CursorLockRequested() const { return lockRequested_; }
  void SetCursorLockActual(bool locked) { locked_ = locked; }
  bool CursorLocked() const { return locked_; }

  // ---- requests that outlive a frame --------------------------------------------------------
  // Widget presses by path (from input scripts), executed by the UI layer through its pointer.
  void QueueWidgetPress(std::string path) { widgetPresses_.push_back(std::move(path)); }
  std::vector<std::string> TakeWidgetPresses();
  // The game should end (window closed, script says quit). Stays set.
  void RequestQuit() { quit_ = true; }
  bool QuitRequested() const { return quit_; }

 private:
  struct Flags {
    bool held = false, down = false, up = false;
  };
  static void Press(Flags& f, bool down);
  int FindActive(int64_t id) const;  // index into fingers_, or -1
  void MoveFinger(size_t i, Vec2 pos);
  void FireUpdate(size_t i);

  std::array<Flags, kKeyCount> keys_{};
  std::array<Flags, kMouseButtonCount> buttons_{};
  Vec2 mousePos_{0, 0};
  Vec2 mouseDelta_{0, 0};
  float wheel_ = 0;
  std::string text_;

  struct Track {
    double startTime = 0;
    bool moved = false;  // moved since its last update event
  };
  std::vector<Finger> fingers_;
  std::vector<Track> tracks_;  // parallel to fingers_
  double frameTime_ = 0;
  bool simulateTouch_ = false;

  int screenW_ = 1280, screenH_ = 720;
  float scaling_ = kReferenceHeight / 720.f;
  bool lockRequested_ = false, locked_ = false;
  std::vector<std::string> widgetPresses_;
  bool quit_ = false;
  mutable std::set<std::string, std::less<>> warnedAxes_;
};

}  // namespace eng::input
