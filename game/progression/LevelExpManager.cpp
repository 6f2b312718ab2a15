/*
 * Registers LevelExpManager, which adds no behaviour of its own.
 */
#include "game/progression/LevelExpManager.h"

namespace game {
REGISTER_COMPONENT(LevelExpManager)

}  // namespace game
