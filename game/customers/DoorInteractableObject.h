#pragma once
// The shop door's switch: the opening one is shown while the doors are closed, the closing one
// while they are open; using one swings every door and shows the other.
#include <vector>

#include "engine/core/GameObject.h"
#include "game/interaction/InteractableObject.h"

namespace game {

class Door;

class DoorInteractableObject : public InteractableObject {
  TYPE_INFO(DoorInteractableObject, InteractableObject)
 public:
  std::vector<eng::Ref<Door>> doors;
  eng::Ref<InteractableObject> otherInteractableObject;

  void Fields(eng::FieldVisitor& v) override;
  void Interacted(Character* character) override;
};

}  // namespace game
