#pragma once
#include "engine/platform/App.h"

namespace game {
// How the engine's loop runs this game: title, first scene, save keys, state dump.
eng::AppHooks MakeAppHooks();
}  // namespace game
