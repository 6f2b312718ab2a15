/*
 * Turns a stream of key, mouse and touch events into state that can be polled per frame, plus
 * finger callbacks. BeginFrame() opens a frame by clearing the one-frame flags and deltas, the
 * On... handlers then add to them, and FinishEvents() reports the finger moves gathered so far.
 * The left mouse button can also drive a simulated finger through the same touch path. fingers_
 * and tracks_ are parallel arrays, so an index must mean the same finger in both.
 */
#include "engine/input/InputState.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng::input {
namespace {
// Value 0 is rejected here, while ButtonIndex() accepts it as a real button.
int KeyIndex(Key k) {
  int i = static_cast<int>(k);
  return (i > 0 && i < kKeyCount) ? i : -1;
}
int ButtonIndex(MouseButton b) {
  int i = static_cast<int>(b);
  return (i >= 0 && i < kMouseButtonCount) ? i : -1;
}
}  // namespace

InputState::InputState() { SetScreenSize(screenW_, screenH_); }

void InputState::BeginFrame() {
  // Must come first: moves still pending are reported with their deltas before these are zeroed
  // below.
  FinishEvents();
  frameTime_ = Time::unscaledTime();
  for (Flags& f : keys_) f.down = f.up = false;
  for (Flags& f : buttons_) f.down = f.up = false;
  mouseDelta_ = Vec2(0, 0);
  wheel_ = 0;
  text_.clear();

  // Lifted fingers stay listed until here so that their up flag can be read for a frame. The rest
  // slide down in place: with [A up, B, C], B and C land in slots 0 and 1 and both arrays shrink
  // to 2.
  size_t out = 0;
  for (size_t i = 0; i < fingers_.size(); ++i) {
    if (fingers_[i].up) continue;
    fingers_[out] = fingers_[i];
    tracks_[out] = tracks_[i];
    Finger& f = fingers_[out];
    f.down = false;
    f.delta = f.scaledDelta = Vec2(0, 0);
    f.age = frameTime_ - tracks_[out].startTime;
    ++out;
  }
  fingers_.resize(out);
  tracks_.resize(out);
}

// Several moves of a finger between flushes give one update, carrying the summed delta.
void InputState::FinishEvents() {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (!fingers_[i].up && tracks_[i].moved) FireUpdate(i);
}

// A repeated down of a held key and an up of a free one change nothing.
void InputState::Press(Flags& f, bool down) {
  // A press and release within one frame leaves down and up both set and held false, so a quick
  // tap is not lost.
  if (down && !f.held) {
    f.held = true;
    f.down = true;
  } else if (!down && f.held) {
    f.held = false;
    f.up = true;
  }
}

void InputState::OnKey(Key key, bool down) {
  int i = KeyIndex(key);
  if (i >= 0) Press(keys_[i], down);
}

void InputState::OnMouseMove(Vec2 pos, Vec2 delta) {
  mousePos_ = pos;
  mouseDelta_ += delta;
  if (simulateTouch_ && FindActive(kMouseFingerId) >= 0) OnFingerMove(kMouseFingerId, pos);
}

void InputState::OnMouseButton(MouseButton button, bool down, Vec2 pos) {
  int i = ButtonIndex(button);
  if (i < 0) return;
  mousePos_ = pos;
  // Read before Press() changes it, so a repeated down or up starts or ends no simulated finger.
  bool wasHeld = buttons_[i].held;
  Press(buttons_[i], down);
  if (!simulateTouch_ || button != MouseButton::Left) return;
  if (down && !wasHeld) OnFingerDown(kMouseFingerId, pos);
  if (!down && wasHeld) OnFingerUp(kMouseFingerId, pos);
}

void InputState::OnWheel(float amount) { wheel_ += amount; }

void InputState::OnFingerDown(int64_t id, Vec2 pos) {
  // A second down for a finger we already track (a lost up, a platform quirk): treat it as a move.
  if (FindActive(id) >= 0) {
    OnFingerMove(id, pos);
    return;
  }
  Finger f;
  f.id = id;
  f.position = f.startPosition = pos;
  f.down = true;
  fingers_.push_back(f);
  tracks_.push_back(Track{frameTime_, false});
  // Listeners get a local copy, since a handler that adds a finger could reallocate fingers_.
  Finger copy = f;
  onFingerDown.Invoke(copy);
}

void InputState::OnFingerMove(int64_t id, Vec2 pos) {
  int i = FindActive(id);
  if (i >= 0) MoveFinger(static_cast<size_t>(i), pos);
}

void InputState::OnFingerUp(int64_t id, Vec2 pos) {
  int i = FindActive(id);
  if (i < 0) return;
  // The last movement is applied and reported before the up, so listeners see the final position
  // as an update first.
  MoveFinger(static_cast<size_t>(i), pos);
  if (tracks_[i].moved) FireUpdate(static_cast<size_t>(i));
  // A listener may have touched fingers_ meanwhile: look the finger up again.
  i = FindActive(id);
  if (i < 0) return;
  fingers_[i].up = true;
  Finger copy = fingers_[i];
  onFingerUp.Invoke(copy);
}

void InputState::MoveFinger(size_t i, Vec2 pos) {
  Finger& f = fingers_[i];
  Vec2 d = pos - f.position;
  if (d.x == 0 && d.y == 0) return;
  f.position = pos;
  // Sums over the frame: going from x 10 to 14 to 20 gives a delta of 10. The scaled value is
  // recomputed from that total.
  f.delta += d;
  f.scaledDelta = f.delta * scaling_;
  tracks_[i].moved = true;
}

void InputState::FireUpdate(size_t i) {
  // Cleared before the call, so a move made by a listener is marked anew and not lost.
  tracks_[i].moved = false;
  Finger copy = fingers_[i];
  onFingerUpdate.Invoke(copy);
}

void InputState::OnText(std::string utf8) { text_ += utf8; }

void InputState::OnFocusLost() {
  for (Flags& f : keys_) Press(f, false);
  // Goes through OnMouseButton() so that releasing the left button also lifts the simulated
  // finger.
  for (int b = 0; b < kMouseButtonCount; ++b)
    if (buttons_[b].held) OnMouseButton(static_cast<MouseButton>(b), false, mousePos_);
  // Ids are collected first because OnFingerUp() runs listeners that may change fingers_.
  std::vector<std::pair<int64_t, Vec2>> active;
  for (const Finger& f : fingers_)
    if (!f.up) active.emplace_back(f.id, f.position);
  for (auto& [id, pos] : active) OnFingerUp(id, pos);
}

bool InputState::GetKey(Key key) const {
  int i = KeyIndex(key);
  return i >= 0 && keys_[i].held;
}
bool InputState::GetKeyDown(Key key) const {
  int i = KeyIndex(key);
  return i >= 0 && keys_[i].down;
}
bool InputState::GetKeyUp(Key key) const {
  int i = KeyIndex(key);
  return i >= 0 && keys_[i].up;
}
bool InputState::GetMouseButton(MouseButton b) const {
  int i = ButtonIndex(b);
  return i >= 0 && buttons_[i].held;
}
bool InputState::GetMouseButtonDown(MouseButton b) const {
  int i = ButtonIndex(b);
  return i >= 0 && buttons_[i].down;
}
bool InputState::GetMouseButtonUp(MouseButton b) const {
  int i = ButtonIndex(b);
  return i >= 0 && buttons_[i].up;
}

float InputState::GetAxis(std::string_view name) const {
  // Either key of a side counts once and opposite sides cancel: D with Right gives 1, D with A
  // gives 0.
  auto pair = [this](Key plus1, Key plus2, Key minus1, Key minus2) {
    float v = 0;
    if (GetKey(plus1) || GetKey(plus2)) v += 1;
    if (GetKey(minus1) || GetKey(minus2)) v -= 1;
    return v;
  };
  if (name == "Horizontal") return pair(Key::D, Key::Right, Key::A, Key::Left);
  if (name == "Vertical") return pair(Key::W, Key::Up, Key::S, Key::Down);
  if (name == "Mouse X") return mouseDelta_.x * kMouseAxisPerPixel;
  if (name == "Mouse Y") return -mouseDelta_.y * kMouseAxisPerPixel;
  if (warnedAxes_.find(name) == warnedAxes_.end()) {
    warnedAxes_.emplace(name);
    Log::Warning("Input: unknown axis \"" + std::string(name) + "\" (reads as 0)");
  }
  return 0;
}

// Null once the finger is lifted, even in that same frame. The pointer goes into fingers_, so
// don't keep it across a new finger or BeginFrame().
const Finger* InputState::FindFinger(int64_t id) const {
  int i = FindActive(id);
  return i >= 0 ? &fingers_[i] : nullptr;
}

int InputState::FindActive(int64_t id) const {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i].id == id && !fingers_[i].up) return static_cast<int>(i);
  return -1;
}

void InputState::SetSimulateTouchWithMouse(bool on) {
  // Lift the finger while simulation is still on; afterwards the mouse button no longer reaches
  // the touch path to end it.
  if (simulateTouch_ && !on) {
    int i = FindActive(kMouseFingerId);
    if (i >= 0) OnFingerUp(kMouseFingerId, fingers_[i].position);
  }
  simulateTouch_ = on;
}

void InputState::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::Warning("Input: ignored screen size " + std::to_string(width) + "x" + std::to_string(height));
    return;
  }
  screenW_ = width;
  screenH_ = height;
  // Uses the shorter side, so 1920x1080 and 1080x1920 scale alike. The check above keeps the
  // divisor positive.
  scaling_ = kReferenceHeight / static_cast<float>(std::min(width, height));
}

std::vector<std::string> InputState::TakeWidgetPresses() {
  std::vector<std::string> out;
  // The swap leaves the member empty, so each press is handed out once.
  out.swap(widgetPresses_);
  return out;
}

}  // namespace eng::input
