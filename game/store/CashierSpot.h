#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "game/core/LevelMember.h"

namespace game {

class CharacterLine;
class Character;
class Customer;
class CashierGameplayManager;
class ServiceSpot;

// The checkout desk's place in the level: its queue, where a cashier worker stands, and the
// customer standing at the counter. In its level's registry while enabled (LevelMember).
//
// The checkout line behaviour brings customers into `cashierLine`; the first one standing on its
// place is handed to the desk here (SetCurrentCustomer, OnCustomerAtCounter) and its manager
// serves it (CashierGameplayManager); the desk sends it off (Customer::LeaveAfterCheckout) and
// the others walk up by themselves. A customer that leaves the counter any other way clears it
// (SetCurrentCustomer(nullptr)), which ends its sale unbooked.
class CashierSpot : public eng::Component {
  TYPE_INFO(CashierSpot, eng::Component)
 public:
  eng::Ref<CashierGameplayManager> cashierGameplayManager;
  eng::Ref<CharacterLine> cashierLine;
  eng::Ref<eng::Transform> interactPoint;  // where a cashier worker stands
  eng::Ref<ServiceSpot> serviceSpot;       // takes the orders drawn at the desk
  eng::Event<Customer*> OnCustomerAtCounter;

  void Fields(eng::FieldVisitor& v) override;
  // The line, then the manager.
  void Initialize();
  void OnEnable() override;
  void OnDisable() override;

  CharacterLine* Line() const { return cashierLine.Get(); }
  CashierGameplayManager* GameplayManager() const { return cashierGameplayManager.Get(); }
  // The customer at the counter (null when none, or it has gone).
  Customer* CurrentCustomer() const;
  void SetCurrentCustomer(Customer* customer);

  // No cashier worker is assigned to the desk.
  bool IsAvailable() const { return !_assignedCharacter; }
  void SetAssignedCharacter(Character* character);
  Character* AssignedCharacter() const { return _assignedCharacter.Get(); }

 private:
  LevelMember<CashierSpot> member_;
  eng::Ref<Customer> currentCustomer_;
  eng::Ref<Character> _assignedCharacter;
};

}  // namespace game
