/*
 * Registers the hold point component; its few members are defined inline.
 */
#include "game/interaction/ObjectHoldPoint.h"

namespace game {
REGISTER_COMPONENT(ObjectHoldPoint)
}  // namespace game
