/*
 * Queues a customer at a service counter and then puts the served item in its hand. TakeSpot
 * stores the counter on the customer, QueueLine reads it back, and reaching the front starts the
 * second behaviour, which polls Customer::Service each update. Picking the item up reaches back to
 * the line behaviour to free the place.
 */
#include "game/customers/RestaurantBehaviours.h"

#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/tween/Tween.h"
#include "game/characters/Character.h"
#include "game/customers/Customer.h"
#include "game/store/ServiceSpot.h"

namespace game {
REGISTER_COMPONENT(InteractWithServiceLineBehaviour)
REGISTER_COMPONENT(InteractWithTableToEatBehaviour)

void InteractWithServiceLineBehaviour::TakeSpot(const BehaviourValue& value) {
  if (!customer && manager) customer = dynamic_cast<Customer*>(manager->GetCharacter());
  // A value that holds no spot leaves the customer's present one in place.
  if (auto* spot = BehaviourArg<ServiceSpot*>(value, nullptr); spot && customer) customer->SetServiceSpot(spot);
  isStartedToMove = false;
}

void InteractWithServiceLineBehaviour::OnStart(const BehaviourValue& value) {
  InteractWithCharacterLineBehaviour::OnStart(value);
  TakeSpot(value);
}

void InteractWithServiceLineBehaviour::OnRepeat(const BehaviourValue& value) {
  InteractWithCharacterLineBehaviour::OnRepeat(value);
  TakeSpot(value);
}

CharacterLine* InteractWithServiceLineBehaviour::QueueLine() const {
  ServiceSpot* spot = customer ? customer->GetServiceSpot() : nullptr;
  return spot ? spot->Line() : nullptr;
}

void InteractWithServiceLineBehaviour::OnStandingAtPlace(bool first) {
  if (first && manager) manager->StartABehaviour("InteractWithTableToEatBehaviour");
}

void InteractWithTableToEatBehaviour::OnStart(const BehaviourValue& value) {
  Behaviour::OnStart(value);
  if (!customer && manager) customer = dynamic_cast<Customer*>(manager->GetCharacter());
}

void InteractWithTableToEatBehaviour::OnUpdate() {
  // carrying_ latches, so the pick-up below runs once.
  if (!customer || carrying_) return;
  eng::GameObject* item = customer->Service.Get();
  if (!item) return;  // the counter serves it
  carrying_ = true;
  // A tween still moving the item would fight the pose set below.
  eng::tween::Tweens::Kill(item->transform());
  if (eng::Transform* hand = customer->ServiceSpawnPoint()) {
    item->transform()->SetParent(hand, false);
    item->transform()->SetLocalPosition({0, 0, 0});
    // Identity, w first.
    item->transform()->SetLocalRotation(eng::Quat(1, 0, 0, 0));
  }
  if (auto* h = customer->GetAnimatorHandler()) h->SetBooleanVariable("IsCarrying", true);
  // The place is held through the wait and given up only once the item has come.
  if (manager)
    if (auto* line = manager->Get<InteractWithServiceLineBehaviour>()) line->LeaveLine();
  if (auto* a = customer->Agent()) a->avoidancePriority = 99;  // the least important: everyone else goes first
}

void InteractWithTableToEatBehaviour::OnStop() {
  Behaviour::OnStop();
  isStartedToEat = false;
}

}  // namespace game
