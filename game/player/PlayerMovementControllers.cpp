/*
 * Moves the character each frame from the player's input and gravity, and plays footsteps by the
 * distance covered. Update hands the frame time to Step, which probes the ground, walks, starts a
 * jump if asked, applies gravity and last passes the positions before and after to Footsteps. The
 * vertical speed in _velocity carries over between frames, and the ground probe at the start of a
 * step decides both the jump and the footsteps.
 */
#include "game/player/PlayerMovementControllers.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/InputState.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Layers.h"
#include "game/core/PhysicsLayers.h"
#include "engine/physics/Physics.h"
#include "game/interaction/InteractionSounds.h"
#include "game/player/Player.h"

namespace game {
REGISTER_TYPE(PlayerMovementController)
REGISTER_COMPONENT(DesktopPlayerMovementController)
REGISTER_COMPONENT(MobilePlayerMovementController)

namespace {
uint32_t DefaultGround() {
  return eng::physics::Mask({layers::kGround, layers::kFurniture, layers::kDefault});
}
}  // namespace

void PlayerMovementController::Fields(eng::FieldVisitor& v) {
  v("player", player)("characterController", characterController)("movementSpeed", movementSpeed)(
      "gravityValue", gravityValue)("groundCheckRadius", groundCheckRadius)("jumpHeight", jumpHeight)(
      "footstepStride", footstepStride)("footstepVolume", footstepVolume);
  // The ground layers: a mask, or a list of layer names.
  if (v.Reading()) {
    if (const eng::Json* j = v.Find("groundLayer")) {
      if (j->is_number()) {
        groundLayer = j->get<uint32_t>();
      } else if (j->is_array()) {
        // Starting from an empty mask makes a list replace the earlier value instead of adding to
        // it. A result of 0 counts as unset in Awake, which then puts in the default layers.
        groundLayer = 0;
        for (const auto& n : *j)
          if (n.is_string()) groundLayer |= eng::physics::Bit(eng::physics::LayerFromName(n.get<std::string>()));
      }
    }
  } else {
    v("groundLayer", groundLayer);
  }
}

void PlayerMovementController::Awake() {
  if (!player) player = GetComponentInParent<Player>();
  if (!characterController) characterController = GetComponent<eng::physics::CharacterController>();
  if (!groundLayer) groundLayer = DefaultGround();
}

// This is sqrt(2 * g * h) with gravity negative: height 3 and gravity -9.81 give sqrt(58.86),
// about 7.67. The max keeps a negative product, such as from upward gravity, from turning into
// NaN.
float PlayerMovementController::JumpSpeed() const { return std::sqrt(std::max(0.f, jumpHeight * -2 * gravityValue)); }

void PlayerMovementController::Update() { Step(eng::Time::deltaTime()); }

void PlayerMovementController::Step(float dt) {
  eng::physics::CharacterController* cc = characterController.Get();
  const eng::Vec3 at = cc ? cc->transform()->position() : transform()->position();
  _isGrounded = eng::physics::Physics::CheckSphere(at, groundCheckRadius, groundLayer,
                                                   eng::physics::QueryTriggers::Ignore);
  // Without this reset gravity would keep adding up while standing. The small downward speed
  // presses the capsule to the ground, and a rising speed is left alone so that a jump is not
  // cancelled while the sphere still touches the floor.
  if (_isGrounded && _velocity.y < 0) _velocity.y = -2;

  Player* p = player.Get();
  if (p && p->IsCanMove()) {
    const eng::Transform* t = transform();
    // A full input is movementSpeed in any direction: two keys at once do not walk faster.
    eng::Vec2 input(p->HorizontalInput(), p->VerticalInput());
    // Input (1, 1) has length 1.41 and becomes about (0.71, 0.71), while a half-pushed stick of
    // 0.5 stays 0.5 and walks slowly.
    if (float len = glm::length(input); len > 1) input /= len;
    eng::Vec3 move = (input.x * t->right() + input.y * t->forward()) * movementSpeed * dt;
    if (cc) cc->Move(move);
    eng::input::InputState* in = PlayerInputState();
    if (in && in->GetKeyDown(eng::input::Key::Space) && _isGrounded) _velocity.y = JumpSpeed();
  }

  // Outside the IsCanMove branch, so a player who may not walk still falls.
  _velocity.y += gravityValue * dt;
  if (cc && cc->IsActiveAndEnabled()) cc->Move(_velocity * dt);
  Footsteps(at, cc ? cc->transform()->position() : transform()->position());
}

void PlayerMovementController::Footsteps(eng::Vec3 before, eng::Vec3 after) {
  if (!_isGrounded) {
    strideLeft_ = footstepStride * 0.5f;  // landing makes the next step come sooner
    return;
  }
  eng::Vec3 d = after - before;
  // Height is dropped so that only horizontal distance counts towards a stride.
  d.y = 0;
  strideLeft_ -= glm::length(d);
  if (strideLeft_ > 0) return;
  // Adding the stride keeps the overshoot: with 0.1 left and 0.3 walked the rest is -0.2, so the
  // next step comes after 2.0 instead of 2.2.
  strideLeft_ += footstepStride;
  // The four steps in turn: no draw from the game's random source, so replays stay the same.
  static const char* const kSteps[] = {"footstep_1", "footstep_2", "footstep_3", "footstep_4"};
  sounds::PlayUi(kSteps[nextFootstep_], footstepVolume);
  nextFootstep_ = (nextFootstep_ + 1) % 4;
}

}  // namespace game
