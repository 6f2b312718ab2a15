#pragma once
// Layers for the engine's tests: a small game's worth of named layers with floor, solid and
// moving roles, the way a game sets them up at start-up.
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"

namespace eng::physics::test {
namespace layer {
constexpr int kDefault = kDefaultLayer;
constexpr int kIgnoreRaycast = kIgnoreRaycastLayer;
constexpr int kGround = 6;
constexpr int kFurniture = 7;
constexpr int kPlayer = 8;
constexpr int kCharacter = 9;
constexpr int kHoldable = 11;
constexpr int kTrigger = 12;
constexpr int kWall = 13;
}  // namespace layer

inline LayerSetup TestLayers() {
  LayerSetup s;
  s.names[layer::kGround] = "Ground";
  s.names[layer::kFurniture] = "Furniture";
  s.names[layer::kPlayer] = "Player";
  s.names[layer::kCharacter] = "Character";
  s.names[layer::kHoldable] = "Holdable";
  s.names[layer::kTrigger] = "Trigger";
  s.names[layer::kWall] = "Wall";
  s.floorLayers = Bit(layer::kGround);
  s.solidLayers = Bit(layer::kWall) | Bit(layer::kFurniture) | Bit(layer::kDefault);
  s.movingLayers = Bit(layer::kPlayer) | Bit(layer::kCharacter);
  return s;
}

inline void UseTestLayers() { Physics::SetLayers(TestLayers()); }

}  // namespace eng::physics::test
