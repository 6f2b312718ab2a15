#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace game {

class Customer;

// Passers-by on the street and the customers they become.
class CustomersManager : public eng::Component {
  TYPE_INFO(CustomersManager, eng::Component)
 public:
  eng::Event<Customer*> OnCustomerLeaved;
  void ACustomerLeaved(Customer* customer) { OnCustomerLeaved(customer); }
};

}  // namespace game
