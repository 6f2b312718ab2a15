#include "game/store/CashierSpot.h"

namespace game {
REGISTER_COMPONENT(CashierSpot)

}  // namespace game
