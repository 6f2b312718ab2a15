#include "game/services/AudioManager.h"

namespace game {
REGISTER_COMPONENT(AudioManager)

}  // namespace game
