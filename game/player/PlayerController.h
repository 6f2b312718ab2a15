#pragma once
// The small parts of the player rig: its root (which points the default camera at the player),
// joystick-driven movement over the navigation mesh, the animator's speed, the collision hook and
// the tracker that tells whether the player is inside the shop.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/PersistentEvent.h"
#include "game/core/SingletonComponent.h"

namespace eng {
class Animator;
namespace nav {
class NavMeshAgent;
}
namespace ui {
class JoystickWidget;
}
}  // namespace eng

namespace game {

class PlayerCollision;
class PlayerMovement;
class PlayerAnimator;

class PlayerController : public SingletonComponent<PlayerController> {
  TYPE_INFO(PlayerController, SingletonComponent<PlayerController>)
 public:
  eng::Ref<PlayerCollision> playerCollision;
  eng::Ref<PlayerMovement> playerMovement;
  eng::Ref<PlayerAnimator> playerAnimator;

  void Start() override;
};

class PlayerMovement : public eng::Component {
  TYPE_INFO(PlayerMovement, eng::Component)
 public:
  static constexpr float kMovementThreshold = 0.1f;

  float movementSpeed = 5;
  bool useCameraDirectionAsForward = false;
  eng::Ref<PlayerController> _playerController;
  eng::Ref<eng::nav::NavMeshAgent> agent;
  eng::Ref<eng::ui::JoystickWidget> _joystick;
  eng::Ref<eng::Transform> _cameraTransform;

  void Fields(eng::FieldVisitor& v) override;
  void Initialize(PlayerController* controller);
  void Start() override;
  void Update() override;
  // The frame's step for a joystick direction (screen right, screen up).
  void Step(eng::Vec2 direction, float dt);
};

class PlayerAnimator : public eng::Component {
  TYPE_INFO(PlayerAnimator, eng::Component)
 public:
  eng::Ref<PlayerController> _playerController;
  eng::Ref<eng::Animator> _animator;
  eng::Vec3 _lastPosition{0};
  float _blendTreeSpeed = 0;

  void Initialize(PlayerController* controller);
  void Awake() override;
  void Update() override;
  void Step(float dt);

 private:
  bool havePosition_ = false;
};

class PlayerCollision : public eng::Component {
  TYPE_INFO(PlayerCollision, eng::Component)
 public:
  eng::Ref<PlayerController> _playerController;
  void OnTriggerEnter(eng::physics::Collider&) override {}
};

// Inside the shop is x < 7.25 (the inner face of the shop front).
class PlayerPositionTracker : public eng::Component {
  TYPE_INFO(PlayerPositionTracker, eng::Component)
 public:
  static constexpr float kShopFrontX = 7.25f;

  eng::Event<> OnPlayerInside;
  eng::Event<> OnPlayerOutside;
  bool IsInside = false;

  void Fields(eng::FieldVisitor& v) override;
  void Update() override;

 private:
  eng::PersistentEvent insideCalls_, outsideCalls_;  // wired in data
};

}  // namespace game
