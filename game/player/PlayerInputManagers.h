#pragma once
// The two input sources of the player. Each writes the same four values every frame; the player
// reads the one of its platform.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng {
class Camera;
namespace ui {
class JoystickWidget;
}
}  // namespace eng

namespace game {

class Player;
class TouchManager;

class PlayerInputSource : public eng::Component {
  TYPE_INFO(PlayerInputSource, eng::Component)
 public:
  eng::Ref<Player> player;
  float VerticalInput = 0;
  float HorizontalInput = 0;
  float MouseXInput = 0;
  float MouseYInput = 0;

  void Awake() override;
  // Before the controllers that read the values.
  int ExecutionOrder() const override { return -50; }
};

// Keyboard and mouse: WASD and the mouse axes; E interacts (down starts, up finishes), G drops,
// LeftAlt switches the input (and, in the camera controller, the pointer capture) off and on.
// Mouse look is 0 while the pointer is not captured.
class DesktopPlayerInputManager : public PlayerInputSource {
  TYPE_INFO(DesktopPlayerInputManager, PlayerInputSource)
 public:
  bool IsActive = true;

  void Fields(eng::FieldVisitor& v) override;
  void Update() override;
};

// Touch: the HUD movement joystick (times movementInputMultiplier) and look drags in the
// right-hand look area, from the touch dispatcher's callbacks.
class MobilePlayerInputManager : public PlayerInputSource {
  TYPE_INFO(MobilePlayerInputManager, PlayerInputSource)
 public:
  eng::Ref<eng::Camera> _camera;
  eng::Ref<eng::ui::JoystickWidget> _movementJoystick;
  float movementInputMultiplier = 0.1f;
  bool _isTouched = false;
  bool _isTouchedOnTurnArea = false;
  bool _isTurning = false;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

  bool IsMovingOrTurning() const;

  // The dispatcher's callbacks (public so tests can drive them). Positions are pixels with a
  // top-left origin, deltas pixels with y down, as the input reports them.
  void OnTouchBegin(eng::Vec2 position);
  void OnTouchMove(eng::Vec2 delta);
  void OnTouchEnd(eng::Vec2 position);
  void OnLookFingerEnd(eng::Vec2 position);

  // Subscribes to a dispatcher (done on the first frame with the game manager's).
  void Listen(TouchManager* touch);

 private:
  eng::Event<eng::Vec2>::Subscription subBegin_, subMove_, subEnd_, subLookEnd_;
};

}  // namespace game
