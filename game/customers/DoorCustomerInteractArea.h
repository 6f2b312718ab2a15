#pragma once
// The volume at the entrance: a customer passing out of it opens closed doors, once on the way
// in (heading for the checkout) and once on the way out (leaving after having queued).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class Customer;

class DoorCustomerInteractArea : public eng::Component {
  TYPE_INFO(DoorCustomerInteractArea, eng::Component)
 public:
  std::vector<eng::Ref<Customer>> interactedCustomersWhileEntering;
  std::vector<eng::Ref<Customer>> interactedCustomersWhileExiting;

  void OnTriggerExit(eng::physics::Collider& other) override;
  // What leaving the volume does for this customer.
  void CustomerLeftArea(Customer* customer);
};

}  // namespace game
