#include "game/store/MarketShelfSpot.h"

namespace game {
REGISTER_COMPONENT(MarketShelfSpot)

void MarketShelfSpot::OnEnable() { member_.Join(this); }
void MarketShelfSpot::OnDisable() { member_.Leave(this); }

}  // namespace game
