#pragma once
// The restaurant path, for levels with service counters (this shop has none): from the desk a
// customer with a counter order queues at the counter (InteractWithServiceLineBehaviour); first
// there, it waits for its item (InteractWithTableToEatBehaviour). The counter hands the item over
// by setting Customer::Service; the customer then carries it, leaves the counter's line and gives
// way to everyone (the lowest avoidance priority). Eating at a table is never started.
#include "game/characters/InteractWithCharacterLineBehaviour.h"

namespace game {

class Customer;
class ServiceSpot;

class InteractWithServiceLineBehaviour : public InteractWithCharacterLineBehaviour {
  TYPE_INFO(InteractWithServiceLineBehaviour, InteractWithCharacterLineBehaviour)
 public:
  eng::Ref<Customer> customer;
  bool isStartedToMove = false;

  // value: the ServiceSpot*.
  void OnStart(const BehaviourValue& value) override;
  void OnRepeat(const BehaviourValue& value) override;

 protected:
  CharacterLine* QueueLine() const override;
  void OnStandingAtPlace(bool first) override;

 private:
  void TakeSpot(const BehaviourValue& value);
};

class InteractWithTableToEatBehaviour : public Behaviour {
  TYPE_INFO(InteractWithTableToEatBehaviour, Behaviour)
 public:
  eng::Ref<Customer> customer;
  bool isStartedToEat = false;

  void OnStart(const BehaviourValue& value) override;
  void OnUpdate() override;
  void OnStop() override;

  bool IsCarrying() const { return carrying_; }

 private:
  bool carrying_ = false;
};

}  // namespace game
