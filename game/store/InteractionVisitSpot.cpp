#include "game/store/InteractionVisitSpot.h"

namespace game {
REGISTER_COMPONENT(InteractionVisitSpot)

}  // namespace game
