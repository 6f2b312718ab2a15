/*
 * Enters the banner in its level's registry on enable, removes it on disable.
 */
#include "game/store/CustomerOrderMenuBanner.h"

namespace game {
REGISTER_COMPONENT(CustomerOrderMenuBanner)

void CustomerOrderMenuBanner::OnEnable() { member_.Join(this); }
void CustomerOrderMenuBanner::OnDisable() { member_.Leave(this); }

}  // namespace game
