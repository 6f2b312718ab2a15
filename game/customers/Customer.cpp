#include "game/customers/Customer.h"

#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/tween/Tween.h"
#include "game/customers/CustomersManager.h"

namespace game {
REGISTER_COMPONENT(Customer)

void Customer::Fields(eng::FieldVisitor& v) {
  Character::Fields(v);
  v("targetLeavePoint", targetLeavePoint)("marketBasket", marketBasket)("cashGroup", cashGroup)("cardGroup", cardGroup)(
      "paymentExtendPoint", paymentExtendPoint)("serviceSpawnPoint", serviceSpawnPoint);
}

void Customer::Awake() {
  Character::Awake();
  if (!customersManager) customersManager = gameObject()->GetComponentInParent<CustomersManager>();
}

bool Customer::IsInPayingProcessNow() const {
  return (cashGroup && cashGroup->activeSelf()) || (cardGroup && cardGroup->activeSelf());
}

void Customer::HideMarketBasket() {
  if (marketBasket) marketBasket->SetActive(false);
}

void Customer::Leaved() {
  if (auto* a = Agent()) eng::tween::Tweens::Kill(a);
  eng::tween::Tweens::Kill(transform());
  if (customersManager) customersManager->ACustomerLeaved(this);
  world().Destroy(gameObject());
}

}  // namespace game
