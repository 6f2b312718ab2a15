#include "game/store/CookingSpot.h"

namespace game {
REGISTER_COMPONENT(CookingSpot)

}  // namespace game
