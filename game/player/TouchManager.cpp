/*
 * Sorts finger events into two active slots and one look slot, and raises the touch events from
 * them. OnEnable subscribes to the input's finger down and up; Update then polls the look finger
 * by id and reports its movement. The look slot refers to a finger that also holds an active slot.
 */
#include "game/player/TouchManager.h"

#include "engine/input/InputState.h"
#include "game/player/Player.h"

namespace game {
REGISTER_COMPONENT(TouchManager)

void TouchManager::Fields(eng::FieldVisitor& v) { v("TouchDistance", TouchDistance); }

void TouchManager::OnEnable() {
  eng::input::InputState* in = PlayerInputState();
  // Without an input state nothing is subscribed, and listening_ stays null, which makes Update
  // return at once.
  if (!in) return;
  listening_ = in;
  subDown_ = in->onFingerDown.Subscribe([this](const eng::input::Finger& f) { FingerDown(f); });
  subUp_ = in->onFingerUp.Subscribe([this](const eng::input::Finger& f) { FingerUp(f); });
}

void TouchManager::OnDisable() {
  subDown_.Reset();
  subUp_.Reset();
  listening_ = nullptr;
}

float TouchManager::ScreenWidth() const {
  eng::input::InputState* in = listening_ ? listening_ : PlayerInputState();
  return in ? static_cast<float>(in->ScreenWidth()) : 1280.f;
}

void TouchManager::Update() {
  eng::input::InputState* in = listening_;
  if (!in || !_secondAreaFinger.set) return;
  if (const eng::input::Finger* f = in->FindFinger(_secondAreaFinger.id)) FingerUpdate(*f);
}

void TouchManager::FingerDown(const eng::input::Finger& finger) {
  // On a screen 1280 wide the look area starts at about x = 768.
  const bool inLookArea = finger.position.x >= kLookAreaStart * ScreenWidth();
  if (!_activeFinger.set) {
    _activeFinger = {true, finger.id};
    // A finger in the first slot takes over the look slot whenever it lands in the look area; one
    // in the second slot takes it only if it is free.
    if (_secondAreaFinger.Is(finger.id)) _secondAreaFinger.Clear();
    if (inLookArea) _secondAreaFinger = {true, finger.id};
  } else if (!_activeSecondFinger.set) {
    _activeSecondFinger = {true, finger.id};
    if (inLookArea && !_secondAreaFinger.set) _secondAreaFinger = {true, finger.id};
  } else {
    return;  // a third finger does not count
  }
  IsTouching = true;
  OnTouchBeginOverUI(finger.position);
}

void TouchManager::FingerUpdate(const eng::input::Finger& finger) {
  if (_secondAreaFinger.Is(finger.id)) OnTouchMoveScreenOverUI(finger.scaledDelta);
}

void TouchManager::FingerUp(const eng::input::Finger& finger) {
  // A finger that was not taken (a third one) ends as quietly as it began.
  if (!_activeFinger.Is(finger.id) && !_activeSecondFinger.Is(finger.id)) return;
  if (_activeFinger.Is(finger.id)) _activeFinger.Clear();
  if (_activeSecondFinger.Is(finger.id)) _activeSecondFinger.Clear();
  if (_secondAreaFinger.Is(finger.id)) {
    // The look finger's end is raised before the general end event, so listeners hear it first.
    OnTouchEndOverUISecondAreaFinger(finger.position);
    _secondAreaFinger.Clear();
  }
  OnTouchEndOverUI(finger.position);
  IsTouching = false;
}

}  // namespace game
