#pragma once
// A customer's way through the shop, on the one queue behaviour:
//  - InteractWithShelfLineBehaviour: walks in (to the level's store enter point), picks an
//    available shelf spot at random and queues in its line; first in line, it starts
//    InteractWithShelfBehaviour. With no spot available it goes to the checkout line, or, having
//    taken nothing, gives up and leaves (it stops counting as an active customer at once).
//  - InteractWithShelfBehaviour: 3 s at the shelf, then one or two products into the basket
//    (each product's record into the order); then one more shelf (one time in two) or the
//    checkout line. The shelf line behaviour ends with the last shelf.
//  - InteractWithCashierLineBehaviour: queues in the desk's line; first and standing, it is the
//    desk's current customer (CashierSpot::SetCurrentCustomer). The desk sends it off
//    (Customer::LeaveAfterCheckout). A shopper holding nothing never queues here: it leaves.
//    One try per customer to be sick on the way (4 %, once the tutorial is over).
// Each keeps running while its customer stands in line: the customer walks up by itself when
// its place moves.
#include "game/characters/InteractWithCharacterLineBehaviour.h"

namespace game {

class Customer;
class MarketShelfSpot;
class MoveToTargetPointBehaviour;

class InteractWithShelfLineBehaviour : public InteractWithCharacterLineBehaviour {
  TYPE_INFO(InteractWithShelfLineBehaviour, InteractWithCharacterLineBehaviour)
 public:
  eng::Ref<Customer> customer;
  eng::Ref<MoveToTargetPointBehaviour> moveToTargetPointBehaviour;
  bool isStartedToMove = false;
  bool isEnteredToStore = false;
  eng::Ref<MarketShelfSpot> lastMarketShelfSpot;

  void OnStart(const BehaviourValue& value) override;
  void OnRepeat(const BehaviourValue& value) override;
  void OnUpdate() override;
  void OnStop() override;

 protected:
  CharacterLine* QueueLine() const override;
  void OnStandingAtPlace(bool first) override;

 private:
  void Find();
  // Walks to the store enter point; true once inside.
  bool EnterStore();
  MarketShelfSpot* PickSpot() const;
  float heldAtDoor_ = 0;  // seconds held near the enter point
};

class InteractWithShelfBehaviour : public Behaviour {
  TYPE_INFO(InteractWithShelfBehaviour, Behaviour)
 public:
  eng::Ref<Customer> customer;
  float interactDuration = 3;
  float interactDurationTimeLeft = 3;
  eng::Vec2i productCountRangeFromSameShelf{1, 2};  // inclusive
  int targetProductCount = 1;
  eng::Vec2i differentShelfVisitCountRange{0, 1};  // inclusive
  int targetDifferentShelfVisitCount = 0;
  bool isInteracted = true;

  void Fields(eng::FieldVisitor& v) override;
  void OnStart(const BehaviourValue& value) override;
  void OnUpdate() override;

 private:
  void TakeProducts();
  bool prepared_ = false;
};

class InteractWithCashierLineBehaviour : public InteractWithCharacterLineBehaviour {
  TYPE_INFO(InteractWithCashierLineBehaviour, InteractWithCharacterLineBehaviour)
 public:
  eng::Ref<Customer> customer;
  eng::Ref<MoveToTargetPointBehaviour> moveToTargetPointBehaviour;
  bool isStartedToMove = false;
  bool isStartedToRandomMovement = false;
  bool isPukeTryed = false;

  void OnStart(const BehaviourValue& value) override;
  void OnRepeat(const BehaviourValue& value) override;
  void OnUpdate() override;
  void OnStop() override;

 protected:
  CharacterLine* QueueLine() const override;
  void OnStandingAtPlace(bool first) override;
};

}  // namespace game
