/*
 * Joins the level's registry on enable and leaves it on disable.
 */
#include "game/store/CookingSpot.h"

namespace game {
REGISTER_COMPONENT(CookingSpot)

void CookingSpot::OnEnable() { member_.Join(this); }
void CookingSpot::OnDisable() { member_.Leave(this); }

}  // namespace game
