#include "game/store/CashierSpot.h"

#include "game/characters/CharacterLine.h"
#include "game/customers/Customer.h"

namespace game {
REGISTER_COMPONENT(CashierSpot)

void CashierSpot::Fields(eng::FieldVisitor& v) { v("cashierLine", cashierLine)("interactPoint", interactPoint); }

void CashierSpot::OnEnable() { member_.Join(this); }
void CashierSpot::OnDisable() { member_.Leave(this); }

void CashierSpot::SetCurrentCustomer(Customer* customer) {
  if (currentCustomer_.Get() == customer) return;
  currentCustomer_ = customer;
  if (customer) OnCustomerAtCounter(customer);
}

}  // namespace game
