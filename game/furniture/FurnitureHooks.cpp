/*
 * Looks up the furniture hook table as a service of the running world.
 */
#include "game/furniture/FurnitureHooks.h"

#include "engine/core/World.h"

namespace game {

FurnitureHooks& FurnitureHooks::Get() { return eng::Service<FurnitureHooks>(); }

}  // namespace game
