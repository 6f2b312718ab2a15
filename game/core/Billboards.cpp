/*
 * Turns objects every frame in LateUpdate, either away from the player's position or to match
 * another transform's rotation. Start finds the target for both, and without one LateUpdate leaves
 * the rotation alone.
 */
#include "game/core/Billboards.h"

#include "engine/core/Transform.h"
#include "engine/render/scene/SceneRender.h"
#include "game/core/GameManager.h"
#include "game/player/Player.h"

namespace game {
REGISTER_COMPONENT(AlwaysLookPlayer)
REGISTER_COMPONENT(LookAtTransform)

void AlwaysLookPlayer::Start() {
  if (!GameManager::HasInstance()) return;
  if (Player* p = GameManager::Instance()->GetPlayer()) player_ = p->transform();
}

void AlwaysLookPlayer::LateUpdate() {
  if (!player_) return;
  eng::Vec3 away = transform()->position() - player_->position();
  // Dropping the height keeps the object upright when the player stands higher or lower.
  away.y = 0;
  // Directly above or below the player no direction is left, and normalizing a zero vector would
  // give NaN; the last rotation stays.
  if (glm::length(away) < 1e-4f) return;
  transform()->SetRotation(eng::math::LookRotation(glm::normalize(away)));
}

void LookAtTransform::Fields(eng::FieldVisitor& v) {
  v("toLookAt", toLookAt)("flipXAxis", flipXAxis)("flipYAxis", flipYAxis)("fixedXAxis", fixedXAxis)(
      "fixedYAxis", fixedYAxis)("fixedZAxis", fixedZAxis);
}

void LookAtTransform::Start() {
  if (!toLookAt)
    if (eng::Camera* main = eng::Camera::main()) toLookAt = main->transform();
  eng::Vec3 scale = transform()->localScale();
  if (flipXAxis) scale.x = -scale.x;
  if (flipYAxis) scale.y = -scale.y;
  transform()->SetLocalScale(scale);
  startAngles_ = eng::math::ToEuler(transform()->rotation());
}

void LookAtTransform::LateUpdate() {
  if (!toLookAt) return;
  // With no angle fixed the rotation is copied whole, avoiding the trip through Euler angles.
  if (!fixedXAxis && !fixedYAxis && !fixedZAxis) {
    transform()->SetRotation(toLookAt->rotation());
    return;
  }
  eng::Vec3 angles = eng::math::ToEuler(toLookAt->rotation());
  if (fixedXAxis) angles.x = startAngles_.x;
  if (fixedYAxis) angles.y = startAngles_.y;
  if (fixedZAxis) angles.z = startAngles_.z;
  transform()->SetRotation(eng::math::Euler(angles));
}

}  // namespace game
