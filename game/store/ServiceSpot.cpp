/*
 * Lists the queue reference as a field and joins the level's registry on enable, leaving it on
 * disable.
 */
#include "game/store/ServiceSpot.h"

#include "game/characters/CharacterLine.h"

namespace game {
REGISTER_COMPONENT(ServiceSpot)

void ServiceSpot::Fields(eng::FieldVisitor& v) { v("serviceLine", serviceLine); }
void ServiceSpot::OnEnable() { member_.Join(this); }
void ServiceSpot::OnDisable() { member_.Leave(this); }

}  // namespace game
