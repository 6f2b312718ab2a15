#include "game/player/TouchManager.h"

namespace game {
REGISTER_COMPONENT(TouchManager)

}  // namespace game
