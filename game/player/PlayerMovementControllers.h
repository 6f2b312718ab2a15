#pragma once
// Walking: the player's input moves the capsule along the body's own right and forward
// directions, with gravity and a jump. The input is capped at length 1, so a full input walks at
// movementSpeed whichever way it points. The desktop and the touch controller are the same; the
// platform switch enables one of them.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng::physics {
class CharacterController;
}

namespace game {

class Player;

class PlayerMovementController : public eng::Component {
  TYPE_INFO(PlayerMovementController, eng::Component)
 public:
  eng::Ref<Player> player;
  eng::Ref<eng::physics::CharacterController> characterController;
  float movementSpeed = 10;
  float gravityValue = -9.81f;
  uint32_t groundLayer = 0;  // unset: Ground, Furniture and Default
  float groundCheckRadius = 0.4f;
  float jumpHeight = 3;
  bool _isGrounded = false;
  eng::Vec3 _velocity{0};

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  // After the input sources and the camera controllers (the body has its yaw for the frame).
  int ExecutionOrder() const override { return 10; }

  // One frame's step of dt seconds.
  void Step(float dt);
  // The vertical speed a jump starts with.
  float JumpSpeed() const;

  // Footsteps while walking on the ground: one every footstepStride metres.
  float footstepStride = 2.2f;
  float footstepVolume = 0.35f;

 private:
  void Footsteps(eng::Vec3 before, eng::Vec3 after);
  float strideLeft_ = 1.1f;
  int nextFootstep_ = 0;
};

class DesktopPlayerMovementController : public PlayerMovementController {
  TYPE_INFO(DesktopPlayerMovementController, PlayerMovementController)
};

class MobilePlayerMovementController : public PlayerMovementController {
  TYPE_INFO(MobilePlayerMovementController, PlayerMovementController)
};

}  // namespace game
