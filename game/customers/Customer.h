#pragma once
// A person who visits the shop: a character with the spots it uses, its order and its way out.
#include "engine/core/GameObject.h"
#include "game/characters/Character.h"

namespace game {

class CustomersManager;

class Customer : public Character {
  TYPE_INFO(Customer, Character)
 public:
  eng::Ref<eng::Transform> targetLeavePoint;
  eng::Ref<eng::GameObject> marketBasket;
  eng::Ref<eng::GameObject> cashGroup;
  eng::Ref<eng::GameObject> cardGroup;
  eng::Ref<eng::Transform> paymentExtendPoint;
  eng::Ref<eng::Transform> serviceSpawnPoint;
  eng::Ref<CustomersManager> customersManager;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;

  eng::Transform* TargetLeavePoint() const { return targetLeavePoint.Get(); }
  bool IsInPayingProcessNow() const;
  void HideMarketBasket();
  // Gone from the shop and the street: tells the manager and removes the person.
  void Leaved();
};

}  // namespace game
