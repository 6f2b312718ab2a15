/*
 * Registers ExpandsManager and answers 0 as the expansion level.
 */
#include "game/progression/ExpandsManager.h"

namespace game {
REGISTER_COMPONENT(ExpandsManager)
int ExpandsManager::ExpandLevel() { return 0; }
}  // namespace game
