#pragma once
// The cashier worker's behaviour: it takes the first free checkout desk, walks to the desk's
// interact point and, while the player is not in cashier mode, serves the customer at the
// counter: "IsInteracting" on, a wait for room in the desk's service line (no line: no wait),
// 2 s, every item selected, 3 s, the payment taken, 2 s, the sale completed with no change
// given (a cash customer's whole hand-over is kept). Each wait also holds while the player is
// in cashier mode; a new customer at the counter ends the round (the next one starts over).
// Stopping it frees the desk.
#include "engine/routine/Routine.h"
#include "game/characters/Behaviour.h"

namespace game {

class CashierSpot;
class Customer;
class MoveToTargetPointBehaviour;

class InteractWithCashierSpotBehaviour : public Behaviour {
  TYPE_INFO(InteractWithCashierSpotBehaviour, Behaviour)
 public:
  eng::Ref<MoveToTargetPointBehaviour> _moveToTargetPointBehaviour;
  std::vector<eng::Ref<CashierSpot>> _cashierSpots;
  eng::Ref<CashierSpot> _targetCashierSpot;
  bool _isStartedToMovement = false;
  bool _isStartedToCashing = false;
  eng::Ref<Customer> _lastCustomer;

  void OnStart(const BehaviourValue& value) override;
  void OnUpdate() override;
  void OnStop() override;

  CashierSpot* TargetSpot() const { return _targetCashierSpot.Get(); }
  bool IsCashing() const { return _isStartedToCashing; }

 private:
  eng::Routine Cashing();
  // Waits `seconds`, then while the player is in cashier mode; false when the customer at the
  // counter is no longer the one this round serves.
  bool StillServing() const;
  bool fetched_ = false;
  uint64_t round_ = 0;
};

}  // namespace game
