#include "game/player/CameraManager.h"

namespace game {
REGISTER_COMPONENT(CameraManager)

}  // namespace game
