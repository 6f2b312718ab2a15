#include "game/store/ServiceSpot.h"

namespace game {
REGISTER_COMPONENT(ServiceSpot)

void ServiceSpot::OnEnable() { member_.Join(this); }
void ServiceSpot::OnDisable() { member_.Leave(this); }

}  // namespace game
