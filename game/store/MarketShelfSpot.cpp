#include "game/store/MarketShelfSpot.h"

namespace game {
REGISTER_COMPONENT(MarketShelfSpot)

}  // namespace game
