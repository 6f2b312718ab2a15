#pragma once
// Turns the raw fingers into the few touch callbacks the game uses. At most two fingers count at
// a time; a finger that goes down in the right-hand 40 % of the screen is the look finger, whose
// movement is reported every frame while it is down.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng::input {
struct Finger;
class InputState;
}  // namespace eng::input

namespace game {

// A finger the dispatcher keeps: its id while it stays down.
struct TouchFingerSlot {
  bool set = false;
  int64_t id = 0;
  bool Is(int64_t fingerId) const { return set && id == fingerId; }
  void Clear() { set = false; }
};

class TouchManager : public eng::Component {
  TYPE_INFO(TouchManager, eng::Component)
 public:
  static constexpr float kLookAreaStart = 0.6f;  // of the screen width

  bool IsTouching = false;
  float TouchDistance = 1;
  // Positions are pixels with a top-left origin; the move delta is the finger's movement this
  // frame scaled to a screen whose shorter side is 1080 pixels (y down).
  eng::Event<eng::Vec2> OnTouchBeginOverUI;
  eng::Event<eng::Vec2> OnTouchMoveScreenOverUI;
  eng::Event<eng::Vec2> OnTouchEndOverUI;
  eng::Event<eng::Vec2> OnTouchEndOverUISecondAreaFinger;
  TouchFingerSlot _activeFinger, _activeSecondFinger, _secondAreaFinger;

  void Fields(eng::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  // The look finger's movement, once a frame, before the input sources read it.
  void Update() override;
  int ExecutionOrder() const override { return -100; }

  // The touch service's notifications (public so tests can drive them).
  void FingerDown(const eng::input::Finger& finger);
  void FingerUp(const eng::input::Finger& finger);
  void FingerUpdate(const eng::input::Finger& finger);

 private:
  float ScreenWidth() const;
  eng::input::InputState* listening_ = nullptr;
  eng::Event<const eng::input::Finger&>::Subscription subDown_, subUp_;
};

}  // namespace game
