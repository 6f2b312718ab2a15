#include "game/customers/CustomersManager.h"

namespace game {
REGISTER_COMPONENT(CustomersManager)

}  // namespace game
