#include "game/customers/Door.h"

namespace game {
REGISTER_COMPONENT(Door)

}  // namespace game
