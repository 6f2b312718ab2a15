#include "game/tutorial/TutorialManager.h"

namespace game {
REGISTER_COMPONENT(TutorialManager)

}  // namespace game
