#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "game/core/LevelMember.h"

namespace game {

class CharacterLine;
class Customer;

// The checkout desk's place in the level: its queue, and the customer standing at the counter.
// In its level's registry while enabled (LevelMember).
//
// The checkout line behaviour brings customers into `cashierLine`; the first one standing on its
// place is handed to the desk here (SetCurrentCustomer, OnCustomerAtCounter). The desk serves it
// and sends it off (Customer::LeaveAfterCheckout); the others then walk up by themselves.
class CashierSpot : public eng::Component {
  TYPE_INFO(CashierSpot, eng::Component)
 public:
  eng::Ref<CharacterLine> cashierLine;
  eng::Ref<eng::Transform> interactPoint;
  eng::Event<Customer*> OnCustomerAtCounter;

  void Fields(eng::FieldVisitor& v) override;
  void Initialize() {}
  void OnEnable() override;
  void OnDisable() override;

  CharacterLine* Line() const { return cashierLine.Get(); }
  // The customer at the counter (null when none, or it has gone).
  Customer* CurrentCustomer() const { return currentCustomer_.Get(); }
  void SetCurrentCustomer(Customer* customer);

 private:
  LevelMember<CashierSpot> member_;
  eng::Ref<Customer> currentCustomer_;
};

}  // namespace game
