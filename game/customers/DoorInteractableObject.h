#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// Opens or closes both wings of the door.
class DoorInteractableObject : public eng::Component {
  TYPE_INFO(DoorInteractableObject, eng::Component)
 public:
};

}  // namespace game
