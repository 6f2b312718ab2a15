#include "game/core/PhysicsLayers.h"

#include "engine/data/Prefab.h"
#include "engine/physics/Physics.h"

namespace game::layers {

eng::physics::LayerSetup Setup() {
  eng::physics::LayerSetup s;
  auto& n = s.names;
  n[kDefault] = "Default";
  n[kTransparentFX] = "TransparentFX";
  n[kIgnoreRaycast] = "Ignore Raycast";
  n[kWater] = "Water";
  n[kUI] = "UI";
  n[kGround] = "Ground";
  n[kFurniture] = "Furniture";
  n[kPlayer] = "Player";
  n[kCharacter] = "Character";
  n[kInteractable] = "Interactable";
  n[kHoldable] = "Holdable";
  n[kTrigger] = "Trigger";
  n[kWall] = "Wall";
  s.floorLayers = kFloor;
  s.solidLayers = kSolid;
  s.movingLayers = kMoving;
  // Every pair collides: the player is held by walls, furniture, doors and people alike, and
  // triggers see everything that comes in.
  return s;
}

void InstallPhysicsLayers() {
  eng::physics::Physics::SetLayers(Setup());
  eng::data::SetLayerResolver([](std::string_view name) { return eng::physics::LayerFromName(name); });
}

}  // namespace game::layers
