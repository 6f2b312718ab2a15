#pragma once
#include "engine/core/Fields.h"

namespace game {

// Fills "aim" (path of the object under the crosshair, or null) and "holding" (path of the
// carried object, or null) in the player's section of the state dump.
void DumpInteraction(eng::Json& player);

}  // namespace game
