/*
 * Fetches the hook table through the engine's per-type service lookup.
 */
#include "game/store/ShelfHooks.h"

#include "engine/core/World.h"

namespace game {

ShelfHooks& ShelfHooks::Get() { return eng::Service<ShelfHooks>(); }

}  // namespace game
