/*
 * Registers the place with its level on enable and withdraws it on disable.
 */
#include "game/store/InteractionVisitSpot.h"

namespace game {
REGISTER_COMPONENT(InteractionVisitSpot)

void InteractionVisitSpot::OnEnable() { member_.Join(this); }
void InteractionVisitSpot::OnDisable() { member_.Leave(this); }

}  // namespace game
