#include "game/customers/DoorInteractableObject.h"

namespace game {
REGISTER_COMPONENT(DoorInteractableObject)

}  // namespace game
