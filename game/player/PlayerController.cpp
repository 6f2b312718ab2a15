/*
 * Wires the parts of the player rig together and runs its joystick walking, walk animation and
 * shop-front tracking. PlayerController's Start finds the parts and gives each a reference back to
 * itself; for movement this also brings in the camera and the navigation agent. Movement then
 * turns the joystick's direction into a step and a facing. The animator part knows nothing of that
 * input: it derives its speed from how far its own transform has moved.
 */
#include "game/player/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/JoystickWidget.h"
#include "game/core/GameManager.h"
#include "game/player/CameraManager.h"
#include "game/player/Player.h"

namespace game {
REGISTER_COMPONENT(PlayerController)
REGISTER_COMPONENT(PlayerMovement)
REGISTER_COMPONENT(PlayerAnimator)
REGISTER_COMPONENT(PlayerCollision)
REGISTER_COMPONENT(PlayerPositionTracker)

// ---- PlayerController -----------------------------------------------------------------------

void PlayerController::Start() {
  playerCollision = eng::Ref<PlayerCollision>(GetComponent<PlayerCollision>());
  playerMovement = eng::Ref<PlayerMovement>(GetComponent<PlayerMovement>());
  playerAnimator = eng::Ref<PlayerAnimator>(GetComponentInChildren<PlayerAnimator>());
  if (auto* c = playerCollision.Get()) c->_playerController = eng::Ref<PlayerController>(this);
  if (auto* m = playerMovement.Get()) m->Initialize(this);
  if (auto* a = playerAnimator.Get()) a->Initialize(this);
  if (CameraManager* cm = CameraManager::Current()) cm->SetPlayerTarget(transform());
}

// ---- PlayerMovement -------------------------------------------------------------------------

void PlayerMovement::Fields(eng::FieldVisitor& v) {
  v("movementSpeed", movementSpeed)("useCameraDirectionAsForward", useCameraDirectionAsForward);
}

void PlayerMovement::Initialize(PlayerController* controller) {
  _playerController = eng::Ref<PlayerController>(controller);
  if (CameraManager* cm = CameraManager::Current()) _cameraTransform = eng::Ref<eng::Transform>(cm->MainCameraTransform());
  if (auto* a = GetComponent<eng::nav::NavMeshAgent>()) {
    agent = eng::Ref<eng::nav::NavMeshAgent>(a);
    // The agent's speed is copied once, so a later change to movementSpeed affects only the path
    // without an agent.
    a->speed = movementSpeed;
    a->SetEnabled(true);
  }
}

// Looked up once. If there is no joystick at this point, Update does nothing.
void PlayerMovement::Start() { _joystick = eng::Ref<eng::ui::JoystickWidget>(FindMovementJoystick()); }

void PlayerMovement::Update() {
  if (!GameManager::HasInstance() || GameManager::Instance()->GetGameState() != GameState::Gameplay) return;
  if (!_joystick) return;
  Step(_joystick->Direction(), eng::Time::deltaTime());
}

namespace {
// Returns zero for a vector that is almost vertical, where dividing by its length would blow up.
eng::Vec3 Flat(eng::Vec3 v) {
  v.y = 0;
  float len = glm::length(v);
  return len < 0.00001f ? eng::Vec3(0) : v / len;
}
}  // namespace

void PlayerMovement::Step(eng::Vec2 d, float dt) {
  // Inside this dead zone the player neither moves nor turns, so the last facing is kept.
  if (glm::length(d) <= kMovementThreshold) return;
  eng::Vec3 dir(d.x, 0, d.y);
  // Flattening keeps the pace the same when the camera looks up or down. The stick's tilt still
  // scales the step: half tilt at speed 5 over 0.02 s moves 0.5 x 5 x 0.02 = 0.05 units.
  if (useCameraDirectionAsForward)
    if (const eng::Transform* cam = _cameraTransform.Get()) dir = Flat(cam->forward()) * d.y + Flat(cam->right()) * d.x;
  eng::Transform* t = transform();
  if (auto* a = agent.Get()) {
    eng::Vec3 offset = dir * a->speed * dt;
    a->Move(offset);
    a->SetDestination(t->position() + offset);
  } else {
    t->SetPosition(t->position() + dir * movementSpeed * dt);
  }
  // The direction can be zero even with the stick pushed, when the camera looks straight down, and
  // a zero vector gives no facing. Otherwise each step closes dt x 10 of the remaining turn: a
  // fifth at 0.02 s, all of it from 0.1 s.
  if (glm::dot(dir, dir) > 1e-10f)
    t->SetRotation(glm::normalize(
        glm::slerp(t->rotation(), eng::math::LookRotation(dir), eng::math::Clamp01(dt * 10))));
}

// ---- PlayerAnimator -------------------------------------------------------------------------

void PlayerAnimator::Initialize(PlayerController* controller) { _playerController = eng::Ref<PlayerController>(controller); }

void PlayerAnimator::Awake() {
  if (!_animator) _animator = eng::Ref<eng::Animator>(GetComponent<eng::Animator>());
}

void PlayerAnimator::Update() { Step(eng::Time::deltaTime()); }

void PlayerAnimator::Step(float dt) {
  const eng::Vec3 now = transform()->position();
  // The first call only records the position. Otherwise the distance from the origin would look
  // like a burst of speed.
  if (!havePosition_) {
    _lastPosition = now;
    havePosition_ = true;
  }
  // Moving 0.05 units since the last call gives a target of 0.5, and 0.1 or more gives the full 1.
  float target = std::min(glm::distance(now, _lastPosition) * 10, 1.f);
  // Eases towards the target: at 0.02 s, a speed of 0 with a target of 0.5 becomes 0.1. The clamp
  // prevents overshoot on long frames.
  _blendTreeSpeed += (target - _blendTreeSpeed) * std::clamp(dt * 10, 0.f, 1.f);
  if (auto* a = _animator.Get()) a->SetFloat("Speed", _blendTreeSpeed);
  _lastPosition = now;
}

// ---- PlayerPositionTracker ------------------------------------------------------------------

void PlayerPositionTracker::Fields(eng::FieldVisitor& v) {
  v("OnPlayerInside", insideCalls_)("OnPlayerOutside", outsideCalls_);
}

void PlayerPositionTracker::Update() {
  const float x = transform()->position().x;
  if (x < kShopFrontX && !IsInside) {
    // Code listeners run before the calls wired in data, and the flag changes last, so both still
    // see the old IsInside.
    OnPlayerInside();
    insideCalls_.Invoke();
    IsInside = true;
  } else if (x >= kShopFrontX && IsInside) {
    OnPlayerOutside();
    outsideCalls_.Invoke();
    IsInside = false;
  }
}

}  // namespace game
