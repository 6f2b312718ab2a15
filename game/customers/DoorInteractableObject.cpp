/*
 * Toggles the linked doors on one press, then shows the partner switch and hides itself.
 */
#include "game/customers/DoorInteractableObject.h"

#include "game/customers/Door.h"

namespace game {
REGISTER_COMPONENT(DoorInteractableObject)

void DoorInteractableObject::Fields(eng::FieldVisitor& v) {
  InteractableObject::Fields(v);
  v("doors", doors)("otherInteractableObject", otherInteractableObject);
}

void DoorInteractableObject::Interacted(Character* character) {
  // A hidden switch ignores the press: Door::Interacted toggles, so a stray press would swing the
  // doors the wrong way.
  if (!gameObject()->activeInHierarchy()) return;
  InteractableObject::Interacted(character);
  for (auto& d : doors)
    if (Door* door = d.Get()) door->Interacted();
  if (InteractableObject* other = otherInteractableObject.Get()) other->gameObject()->SetActive(true);
  HideOutline();
  gameObject()->SetActive(false);
}

}  // namespace game
