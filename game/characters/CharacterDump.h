#pragma once
// The people of the running world for state dumps.
#include "engine/core/Fields.h"

namespace game {

// Writes dump["characters"]: one entry per Character in the current world (active ones),
//   { "name", "kind": "customer" | "worker" | "player" | <component type>,
//     "position": [x, y, z], "behaviours": [active behaviour IDs in start order],
//     "line": { "path": <object path of the CharacterLine>, "assigned": index or -1,
//               "joined": index or -1 } or null }
// A character standing in several lines reports the first one found.
void DumpCharacters(eng::Json& dump);

}  // namespace game
