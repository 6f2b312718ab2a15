/*
 * Drives a customer from the entrance past the shelves to the desk, with three behaviours that
 * start one another through the manager. They share state through the Customer: the shelf spot
 * says which line to stand in, the basket and order collect what was taken, the cashier spot says
 * where to pay. The shelf line behaviour stays active while the shelf behaviour works, and
 * clearing the shelf spot is its signal to pick another. The next step is started before
 * LeaveLine, which ends the line behaviour.
 */
#include "game/customers/ShoppingBehaviours.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterLine.h"
#include "game/characters/MovementBehaviours.h"
#include "game/core/DataManager.h"
#include "game/core/LevelController.h"
#include "game/customers/Customer.h"
#include "game/customers/ShelfAccess.h"
#include "game/store/CashierSpot.h"
#include "game/store/MarketShelfSpot.h"

namespace game {
REGISTER_COMPONENT(InteractWithShelfLineBehaviour)
REGISTER_COMPONENT(InteractWithShelfBehaviour)
REGISTER_COMPONENT(InteractWithCashierLineBehaviour)

namespace {
Customer* CustomerOf(Behaviour* b, eng::Ref<Customer>& cache) {
  if (!cache && b->manager) cache = dynamic_cast<Customer*>(b->manager->GetCharacter());
  return cache.Get();
}
// Nothing in the order (or no order of its own): nothing to pay for.
bool TookNothing(const Customer* c) {
  const CustomerOrderData* order = c->Order();
  return !order || order->ProductDatas.empty();
}
}  // namespace

// ---- InteractWithShelfLineBehaviour ----

void InteractWithShelfLineBehaviour::Find() {
  CustomerOf(this, customer);
  if (!moveToTargetPointBehaviour && manager) moveToTargetPointBehaviour = manager->Get<MoveToTargetPointBehaviour>();
}

void InteractWithShelfLineBehaviour::OnStart(const BehaviourValue& value) {
  InteractWithCharacterLineBehaviour::OnStart(value);
  Find();
  isStartedToMove = false;
}

void InteractWithShelfLineBehaviour::OnRepeat(const BehaviourValue& value) {
  InteractWithCharacterLineBehaviour::OnRepeat(value);
  isStartedToMove = false;
}

void InteractWithShelfLineBehaviour::OnStop() {
  InteractWithCharacterLineBehaviour::OnStop();
  isStartedToMove = true;
}

CharacterLine* InteractWithShelfLineBehaviour::QueueLine() const {
  return customer ? shelf_access::LineOf(customer->GetMarketShelfSpot()) : nullptr;
}

bool InteractWithShelfLineBehaviour::EnterStore() {
  // Called every update until it returns true; from then on this flag answers at once.
  if (isEnteredToStore) return true;
  LevelController* level = LevelController::Current();
  eng::Transform* door = level ? level->storeEnterPoint.Get() : nullptr;
  MoveToTargetPointBehaviour* walk = moveToTargetPointBehaviour.Get();
  if (!door || !walk) {
    isEnteredToStore = true;  // nowhere to walk in by: straight on to the shelves
    return true;
  }
  const bool walking = manager->IsBehaviourActive(walk);
  // The walk is started on the first call, and again if it is no longer active but the customer is
  // still short of the point.
  if (!isStartedToMove || (!walking && walk->IsStillAwayFromTarget())) {
    manager->StartABehaviour(walk, BehaviourValue{door});
    isStartedToMove = true;
    return false;
  }
  if (walking && walk->IsStillAwayFromTarget()) {
    // Someone standing on the enter point (the player, say) does not keep it out: near it and
    // held there, it is in.
    eng::Vec3 d = door->position() - transform()->position();
    d.y = 0;
    eng::nav::NavMeshAgent* agent = Agent();
    const bool held = agent && glm::length(agent->velocity()) < 0.1f;
    // Only an unbroken hold counts: moving at 0.1 or faster, or being kNear or farther away, puts
    // the timer back to zero.
    heldAtDoor_ = glm::length(d) < kNear && held ? heldAtDoor_ + eng::Time::deltaTime() : 0.f;
    if (heldAtDoor_ < kPatience) return false;
  }
  // The walk is still running when patience ran out, and left alone it would keep pulling the
  // customer to the door.
  if (walking) manager->StopABehaviour(walk);
  walk->ResetVariables();
  isStartedToMove = false;
  isEnteredToStore = true;
  heldAtDoor_ = 0;
  return true;
}

MarketShelfSpot* InteractWithShelfLineBehaviour::PickSpot() const {
  LevelController* level = LevelController::Current();
  if (!level) return nullptr;
  // Two passes: count the available spots, then walk to the drawn one. With 3 available and pick
  // 1, the first available spot lowers pick to 0 and the second is returned; unavailable spots do
  // not touch pick because && stops before the decrement.
  int available = 0;
  for (const auto& s : level->marketShelfSpot) available += shelf_access::IsAvailable(s.Get());
  if (available == 0) return nullptr;
  int pick = eng::Random::Range(0, available);
  for (const auto& s : level->marketShelfSpot)
    if (shelf_access::IsAvailable(s.Get()) && pick-- == 0) return s.Get();
  return nullptr;
}

void InteractWithShelfLineBehaviour::OnUpdate() {
  Find();
  if (!customer || !manager) return;
  if (!EnterStore()) return;
  // The spot is kept while queueing, even if it stops being available; a new one is drawn only
  // when the customer has none.
  if (!customer->GetMarketShelfSpot()) {
    if (MarketShelfSpot* spot = PickSpot()) {
      // Its place in the last spot's line, if another, goes as it steps into this one.
      lastMarketShelfSpot = spot;
      customer->SetMarketShelfSpot(spot);
    } else {
      if (TookNothing(customer.Get())) customer->GiveUpAndLeave();
      else manager->StartABehaviour("InteractWithCashierLineBehaviour");
      LeaveLine();  // out of the last shelf's line, and this behaviour ends
      return;
    }
  }
  StepInLine(QueueLine());
}

void InteractWithShelfLineBehaviour::OnStandingAtPlace(bool first) {
  if (first && manager) manager->StartABehaviour("InteractWithShelfBehaviour");
}

// ---- InteractWithShelfBehaviour ----

void InteractWithShelfBehaviour::Fields(eng::FieldVisitor& v) {
  Behaviour::Fields(v);
  v("interactDuration", interactDuration)("productCountRangeFromSameShelf", productCountRangeFromSameShelf)(
      "differentShelfVisitCountRange", differentShelfVisitCountRange);
}

void InteractWithShelfBehaviour::OnStart(const BehaviourValue& value) {
  Behaviour::OnStart(value);
  CustomerOf(this, customer);
  // Done at the first shelf only: later shelves add to the same basket and order and use up the
  // same visit count.
  if (!prepared_ && customer) {
    prepared_ = true;
    // Range leaves out its upper end, hence the + 1: {0, 1} becomes Range(0, 2) and gives 0 or 1.
    targetDifferentShelfVisitCount =
        eng::Random::Range(differentShelfVisitCountRange.x, differentShelfVisitCountRange.y + 1);
    if (CustomerOrderData* order = customer->Order()) order->ClearProducts();
    if (CustomerMarketBasket* basket = customer->MarketBasket()) basket->Initialize();
  }
  // Drawn afresh at each shelf: {1, 2} gives 1 or 2.
  targetProductCount = eng::Random::Range(productCountRangeFromSameShelf.x, productCountRangeFromSameShelf.y + 1);
  isInteracted = false;
  interactDurationTimeLeft = interactDuration;
  if (auto* h = Animation()) h->SetBooleanVariable("IsInteractingWithShelf", true);
}

void InteractWithShelfBehaviour::TakeProducts() {
  MarketShelfSpot* spot = customer->GetMarketShelfSpot();
  ProductsShelf* basket = customer->BasketShelf();
  CustomerOrderData* order = customer->Order();
  if (!spot || !basket) return;
  // The count is an upper limit: the first failed take ends the loop early.
  for (int i = 0; i < targetProductCount; ++i) {
    // A product the basket has no room for stays on its shelf.
    ProductObject* product = shelf_access::TakeProductInto(spot, basket);
    if (!product) break;
    // The order has to grow with the basket: TookNothing reads the order, not the basket.
    if (order) order->ProductDatas.push_back(eng::RecordRef<ProductData>{shelf_access::RecordOf(product)});
  }
}

void InteractWithShelfBehaviour::OnUpdate() {
  if (!customer || !manager) {
    KillSelf();
    return;
  }
  interactDurationTimeLeft -= eng::Time::deltaTime();
  if (interactDurationTimeLeft > 0 || isInteracted) return;
  isInteracted = true;
  TakeProducts();
  // This counts further shelves. Drawn as 0 it drops to -1 and the first shelf is the last; drawn
  // as 1 it drops to 0, one more shelf follows, and -1 comes after that.
  --targetDifferentShelfVisitCount;
  auto* shelfLine = manager->Get<InteractWithShelfLineBehaviour>();
  if (targetDifferentShelfVisitCount < 0) {
    // The last shelf: the shelf line behaviour ends with the shelf's line.
    if (TookNothing(customer.Get())) customer->GiveUpAndLeave();
    else manager->StartABehaviour("InteractWithCashierLineBehaviour");
    if (shelfLine) shelfLine->LeaveLine();
  } else {
    // Clearing the spot makes the shelf line behaviour pick again on its next update. The old line
    // is not left here; that happens on stepping into the next one.
    customer->SetMarketShelfSpot(nullptr);
    manager->StartABehaviour("InteractWithShelfLineBehaviour");
  }
  if (auto* h = Animation()) h->SetBooleanVariable("IsInteractingWithShelf", false);
  KillSelf();
}

// ---- InteractWithCashierLineBehaviour ----

void InteractWithCashierLineBehaviour::OnStart(const BehaviourValue& value) {
  InteractWithCharacterLineBehaviour::OnStart(value);
  CustomerOf(this, customer);
  if (!moveToTargetPointBehaviour && manager) moveToTargetPointBehaviour = manager->Get<MoveToTargetPointBehaviour>();
  // Range(0, 100) gives 0 to 99, so 96 to 99 succeed: 4 in 100.
  if (!isPukeTryed && DataManager::IsTutorialCompleted() && eng::Random::Range(0, 100) >= 96 && manager)
    manager->StartABehaviour("PukeBehaviour");
  // Set whatever the outcome, also during the tutorial. PukeBehaviour starts this behaviour again
  // when it is done, and the flag stops a second roll.
  isPukeTryed = true;
  LevelController* level = LevelController::Current();
  if (customer && level && !level->cashierSpots.empty()) customer->SetCashierSpot(level->cashierSpots.front().Get());
  isStartedToMove = isStartedToRandomMovement = false;
}

void InteractWithCashierLineBehaviour::OnRepeat(const BehaviourValue& value) {
  InteractWithCharacterLineBehaviour::OnRepeat(value);
  isStartedToMove = isStartedToRandomMovement = false;
}

void InteractWithCashierLineBehaviour::OnStop() {
  InteractWithCharacterLineBehaviour::OnStop();
  isStartedToMove = isStartedToRandomMovement = false;
}

CharacterLine* InteractWithCashierLineBehaviour::QueueLine() const {
  CashierSpot* spot = customer ? customer->GetCashierSpot() : nullptr;
  return spot ? spot->Line() : nullptr;
}

void InteractWithCashierLineBehaviour::OnUpdate() {
  if (!customer || !manager) return;
  // A shopper holding nothing has nothing to pay for: it never takes a place at the desk.
  const CustomerOrderData* order = customer->Order();
  // Checked every update. Unlike in TookNothing, a missing order does not send the customer away,
  // and neither does an order of another type.
  if (customer->OrderFromPool() && order && order->OrderType() == CustomerOrderTypes::Market &&
      order->ProductDatas.empty()) {
    customer->GiveUpAndLeave();
    LeaveLine();
    return;
  }
  StepInLine(QueueLine());
}

void InteractWithCashierLineBehaviour::OnStandingAtPlace(bool first) {
  if (!first) return;
  if (CashierSpot* spot = customer ? customer->GetCashierSpot() : nullptr) spot->SetCurrentCustomer(customer.Get());
}

}  // namespace game
