#include "game/store/CustomerOrderMenuBanner.h"

namespace game {
REGISTER_COMPONENT(CustomerOrderMenuBanner)

}  // namespace game
