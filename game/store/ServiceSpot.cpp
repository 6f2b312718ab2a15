#include "game/store/ServiceSpot.h"

namespace game {
REGISTER_COMPONENT(ServiceSpot)

}  // namespace game
