#include "game/store/CashierSpot.h"

namespace game {
REGISTER_COMPONENT(CashierSpot)

void CashierSpot::OnEnable() { member_.Join(this); }
void CashierSpot::OnDisable() { member_.Leave(this); }

}  // namespace game
