/*
 * Spawns the box of a bought furniture record from its pack template and passes it to the
 * session's shared hook, if one is set.
 */
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "engine/data/Prefab.h"
#include "game/core/CatalogRecords.h"
#include "game/laptop/DeliveryHooks.h"

namespace game {

DeliveryHooks& DeliveryHooks::Get() { return eng::Service<DeliveryHooks>(); }

bool DeliverFurniturePack(eng::World& world, FurnitureData& record, eng::Vec3 position, eng::Quat rotation) {
  if (record.PackTemplate.empty()) {
    eng::Log::Error("The furniture " + record.ID + " has no box to deliver it in");
    return false;
  }
  eng::GameObject* box = eng::data::Spawn(world, record.PackTemplate, position, rotation);
  if (!box) return false;
  // The result tells only whether a box was made: it is true with or without a hook.
  if (auto& arrived = DeliveryHooks::Get().furnitureBoxArrived) arrived(*box, record);
  else eng::Log::Warning("The box of " + record.ID + " arrived; furniture boxes are not kept across a restart yet");
  return true;
}

}  // namespace game

