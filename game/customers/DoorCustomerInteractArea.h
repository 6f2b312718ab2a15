#pragma once
// The volume at the entrance: a customer passing out of it opens closed doors, once on the way
// in (heading for the checkout) and once on the way out (leaving after having queued). Closed
// doors hold people, so the volume spans the doorway inside and out, and such a customer coming
// into it while the doors are closed opens them there and then (that counts as its pass).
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

  void OnTriggerEnter(eng::physics::Collider& other) override;
  void OnTriggerExit(eng::physics::Collider& other) override;
  // What coming into the volume does for this customer: while the doors are closed, what leaving
  // it would do.
  void CustomerEnteredArea(Customer* customer);
  // What leaving the volume does for this customer.
  void CustomerLeftArea(Customer* customer);
};

}  // namespace game
