/*
 * Registers DayTimeManager; its day-time test is inline in the header.
 */
#include "game/progression/DayTimeManager.h"

namespace game {
REGISTER_COMPONENT(DayTimeManager)

}  // namespace game
