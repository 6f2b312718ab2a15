#pragma once
// Putting the player somewhere and pointing the view, on either control set.
#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "game/player/Player.h"
#include "game/player/PlayerCameraControllers.h"

namespace aim {

// The player at `feet`, turned to `yaw` degrees (0 = +z, 90 = +x) and pitched down by `pitch`
// degrees. The view follows within a few frames.
inline void Pose(game::Player* player, eng::Vec3 feet, float yaw, float pitch) {
  player->transform()->SetPositionAndRotation(feet, eng::math::Euler(0, yaw, 0));
  for (auto* c : player->gameObject()->GetComponentsInChildren<game::PlayerCameraController>(true)) c->_xRotation = pitch;
  if (auto* m = player->gameObject()->GetComponentInChildren<game::MobilePlayerCameraController>(true))
    if (auto* ref = m->bodyReferenceTransform.Get()) ref->SetRotation(eng::math::Euler(0, yaw, 0));
}

// The yaw and pitch that look from the player's eyes at a world point.
inline void Facing(const game::Player* player, eng::Vec3 point, float& yaw, float& pitch) {
  const eng::Vec3 d = point - player->Head()->position();
  yaw = std::atan2(d.x, d.z) * eng::math::kRad2Deg;
  pitch = std::atan2(-d.y, std::hypot(d.x, d.z)) * eng::math::kRad2Deg;
}

}  // namespace aim
