#pragma once
// The game's physics layers: their numbers and names (the level's data names them), which are
// floor and which are solid for people walking the shop, which move from the start, and which
// pairs collide. InstallPhysicsLayers() hands them to the physics system and to the level loader;
// the app does it at start-up, a test that installs physics by hand does it after that.
#include <cstdint>

#include "engine/physics/Layers.h"

namespace game::layers {

constexpr int kDefault = eng::physics::kDefaultLayer;  // 0
constexpr int kTransparentFX = 1;
constexpr int kIgnoreRaycast = eng::physics::kIgnoreRaycastLayer;  // 2
constexpr int kWater = 4;
constexpr int kUI = 5;
constexpr int kGround = 6;
constexpr int kFurniture = 7;
constexpr int kPlayer = 8;
constexpr int kCharacter = 9;
constexpr int kInteractable = 10;
constexpr int kHoldable = 11;
constexpr int kTrigger = 12;
constexpr int kWall = 13;

// Floors people walk on; solids they walk round (and must never stand in).
constexpr uint32_t kFloor = eng::physics::Bit(kGround);
constexpr uint32_t kSolid = eng::physics::Bit(kWall) | eng::physics::Bit(kFurniture) | eng::physics::Bit(kDefault);
// Moved by their Transform from the start: the player's body and the people's.
constexpr uint32_t kMoving = eng::physics::Bit(kPlayer) | eng::physics::Bit(kCharacter);

eng::physics::LayerSetup Setup();
void InstallPhysicsLayers();

}  // namespace game::layers
