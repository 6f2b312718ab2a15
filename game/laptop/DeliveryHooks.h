#pragma once
// What a delivery makes: each bought pack as a copy of its record's pack template at the
// delivery point, with its own identity, entered in its persistence in the same frame.
#include <functional>

#include "engine/core/Math.h"

namespace eng {
class World;
class GameObject;
}  // namespace eng

namespace game {

class ProductData;
class FurnitureData;

// A product pack: a new identity and a record in the pack save. False (logged) when the record
// has no pack template that can be made.
bool DeliverProductPack(eng::World& world, ProductData& record, eng::Vec3 position, eng::Quat rotation);
// A furniture box: made here, kept by the furniture boxes' own persistence through the hook.
bool DeliverFurniturePack(eng::World& world, FurnitureData& record, eng::Vec3 position, eng::Quat rotation);

// The running session's entries (filled by the furniture boxes' code when it comes up).
struct DeliveryHooks {
  static DeliveryHooks& Get();
  // A delivered furniture box was made: give it its identity and keep it. Unset: the box is made
  // but not kept across a restart, and a warning says so.
  std::function<void(eng::GameObject& box, FurnitureData& record)> furnitureBoxArrived;
};

}  // namespace game
