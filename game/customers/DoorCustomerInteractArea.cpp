/*
 * Opens the shop's doors for customers crossing the trigger volume, by pressing the level's
 * opening switch instead of touching the doors. Both trigger events end in CustomerLeftArea, which
 * tells the customer's direction from its active behaviour; the entering event gets there only
 * while the switch is shown. A list per direction records who has had its pass, so a customer
 * presses once each way.
 */
#include "game/customers/DoorCustomerInteractArea.h"

#include <algorithm>

#include "engine/physics/Colliders.h"
#include "game/characters/Behaviour.h"
#include "game/core/LevelController.h"
#include "game/customers/Customer.h"
#include "game/customers/DoorInteractableObject.h"

namespace game {
REGISTER_COMPONENT(DoorCustomerInteractArea)

namespace {
// The lookup also prunes the list, hence the non-const reference.
bool Contains(std::vector<eng::Ref<Customer>>& list, const Customer* c) {
  // Customers leave the street for good: their entries are dropped as they go.
  list.erase(std::remove_if(list.begin(), list.end(), [](auto& r) { return !r; }), list.end());
  return std::any_of(list.begin(), list.end(), [c](auto& r) { return r.Get() == c; });
}
bool IsActive(Customer* c, const char* behaviour) {
  BehaviourManager* m = c->GetBehaviourManager();
  return m && m->IsBehaviourActive(behaviour);
}
DoorInteractableObject* OpenDoorSwitch() {
  LevelController* level = LevelController::Current();
  return level ? level->openDoorInteractable.Get() : nullptr;
}
// Pressing does nothing while the doors are open: the opening switch is hidden then.
void PressOpenDoor(Customer* c) {
  if (DoorInteractableObject* open = OpenDoorSwitch()) open->Interacted(c);
}
}  // namespace

void DoorCustomerInteractArea::OnTriggerEnter(eng::physics::Collider& other) {
  if (Customer* c = other.gameObject()->GetComponentInParent<Customer>()) CustomerEnteredArea(c);
}

void DoorCustomerInteractArea::OnTriggerExit(eng::physics::Collider& other) {
  if (Customer* c = other.gameObject()->GetComponentInParent<Customer>()) CustomerLeftArea(c);
}

void DoorCustomerInteractArea::CustomerEnteredArea(Customer* c) {
  DoorInteractableObject* open = OpenDoorSwitch();
  if (open && open->gameObject()->activeInHierarchy()) CustomerLeftArea(c);
}

void DoorCustomerInteractArea::CustomerLeftArea(Customer* c) {
  if (!c) return;
  // Leaving is tested before entering, and each has its own list: a customer recorded on the way
  // in can still open the doors on the way out. It is recorded even if the press did nothing, so
  // walking through open doors uses up that pass.
  if (!Contains(interactedCustomersWhileExiting, c) && c->IsJoinedAnyCharacterLine &&
      IsActive(c, "LeaveFromBuildingBehaviour")) {
    PressOpenDoor(c);
    interactedCustomersWhileExiting.push_back(eng::Ref<Customer>(c));
  } else if (!Contains(interactedCustomersWhileEntering, c) && IsActive(c, "InteractWithCashierLineBehaviour")) {
    PressOpenDoor(c);
    interactedCustomersWhileEntering.push_back(eng::Ref<Customer>(c));
  }
}

}  // namespace game
