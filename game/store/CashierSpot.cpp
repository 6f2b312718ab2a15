/*
 * Connects the desk's line, its manager and the customer at the counter. With a manager, that
 * manager holds the current customer and reads and writes go through it; without one,
 * currentCustomer_ does. Either way OnCustomerAtCounter fires only for a customer who was not
 * already there, never for null.
 */
#include "game/store/CashierSpot.h"

#include "game/characters/CharacterLine.h"
#include "game/customers/Customer.h"
#include "game/store/ServiceSpot.h"
#include "game/store/checkout/CashierDesk.h"
#include "game/store/checkout/CashierGameplayManager.h"

namespace game {
REGISTER_COMPONENT(CashierSpot)

void CashierSpot::Fields(eng::FieldVisitor& v) {
  v("cashierGameplayManager", cashierGameplayManager)("cashierLine", cashierLine)("interactPoint", interactPoint)(
      "serviceSpot", serviceSpot);
}

void CashierSpot::Initialize() {
  // The cast passes over an unset line and one that is not a CashierLine.
  if (auto* line = dynamic_cast<CashierLine*>(cashierLine.Get())) line->Initialize(this);
  if (CashierGameplayManager* m = cashierGameplayManager.Get()) m->Initialize(this);
}

void CashierSpot::OnEnable() { member_.Join(this); }
void CashierSpot::OnDisable() { member_.Leave(this); }

Customer* CashierSpot::CurrentCustomer() const {
  if (CashierGameplayManager* m = cashierGameplayManager.Get()) return m->CurrentCustomer();
  return currentCustomer_.Get();
}

void CashierSpot::SetCurrentCustomer(Customer* customer) {
  if (CashierGameplayManager* m = cashierGameplayManager.Get()) {
    // Worked out before the set, which replaces the customer it compares with.
    const bool arrives = customer && customer != m->CurrentCustomer();
    m->SetCurrentCustomer(customer);
    // Asked again because the manager decides: no arrival is announced unless it now holds this
    // customer.
    if (arrives && m->CurrentCustomer() == customer) OnCustomerAtCounter(customer);
    return;
  }
  // A desk without a manager only keeps who stands there.
  if (currentCustomer_.Get() == customer) return;
  currentCustomer_ = customer;
  if (customer) OnCustomerAtCounter(customer);
}

void CashierSpot::SetAssignedCharacter(Character* character) { _assignedCharacter = character; }

}  // namespace game
