#include "game/player/DesktopMobileSwitchManager.h"

namespace game {
REGISTER_COMPONENT(DesktopMobileSwitchManager)

}  // namespace game
