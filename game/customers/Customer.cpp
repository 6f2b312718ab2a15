/*
 * Carries a customer through a visit: it holds the spots in use, passes its order record between
 * itself and the manager, shows the payment and moves on by starting behaviours by their ID. The
 * ways out of the checkout (to a service line, after a decline, after paying) first run
 * LeaveCashierLine and then start the next behaviour. Leaved ends the person's life: it reports to
 * the manager, which takes the order back, and destroys the object.
 */
#include "game/customers/Customer.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/tween/Tween.h"
#include "game/characters/Behaviour.h"
#include "game/characters/CharacterLine.h"
#include "game/characters/MovementBehaviours.h"
#include "game/customers/CustomersManager.h"
#include "game/customers/ShelfAccess.h"
#include "game/store/CashierSpot.h"
#include "game/store/InteractionVisitSpot.h"
#include "game/store/MarketShelfSpot.h"
#include "game/store/ProductsShelf.h"
#include "game/store/ServiceSpot.h"

namespace game {
REGISTER_COMPONENT(Customer)
REGISTER_COMPONENT(CustomerMarketBasket)
REGISTER_COMPONENT(CustomerMarketBag)
REGISTER_COMPONENT(CustomerMatchScript)

void Customer::Fields(eng::FieldVisitor& v) {
  Character::Fields(v);
  v("OrderData", OrderData)("cashGroup", cashGroup)("cardGroup", cardGroup)("paymentExtendPoint", paymentExtendPoint)(
      "serviceSpawnPoint", serviceSpawnPoint)("profileSprite", profileSprite)("targetLeavePoint", targetLeavePoint)(
      "marketBasket", marketBasket)("marketBag", marketBag);
}

void Customer::Awake() {
  Character::Awake();
  // A manager that is already set is kept here, while Initialize searches the ancestors again in
  // any case.
  if (!customersManager) customersManager = gameObject()->GetComponentInParent<CustomersManager>();
}

void Customer::Initialize(eng::Transform* randomMovementCenterPoint, eng::Transform* leavePoint,
                          const std::string& newId) {
  Character::Initialize(newId);
  customersManager = gameObject()->GetComponentInParent<CustomersManager>();
  if (BehaviourManager* m = GetBehaviourManager())
    if (auto* wander = m->Get<RandomlyWalkAroundBehaviour>()) wander->SetMovementCenterPoint(randomMovementCenterPoint);
  targetLeavePoint = leavePoint;
  if (cardGroup) cardGroup->SetActive(false);
  if (cashGroup) cashGroup->SetActive(false);
}

CashierSpot* Customer::GetCashierSpot() const { return cashierSpot.Get(); }
void Customer::SetCashierSpot(game::CashierSpot* s) { cashierSpot = s; }
ServiceSpot* Customer::GetServiceSpot() const { return serviceSpot.Get(); }
void Customer::SetServiceSpot(game::ServiceSpot* s) { serviceSpot = s; }
MarketShelfSpot* Customer::GetMarketShelfSpot() const { return marketShelfSpot.Get(); }
void Customer::SetMarketShelfSpot(game::MarketShelfSpot* s) { marketShelfSpot = s; }
InteractionVisitSpot* Customer::GetInteractionVisitSpot() const { return interactionVisitSpot.Get(); }
void Customer::SetInteractionVisitSpot(game::InteractionVisitSpot* s) { interactionVisitSpot = s; }

// The flag marks the record as one to give back; passing null clears both, so nothing is left to
// return.
void Customer::SetPooledOrder(CustomerOrderData* order) {
  OrderData = order;
  orderFromPool_ = order != nullptr;
}

// Clearing the flag makes a second call return null, so giving up and later leaving the street
// hands the record back once. A template's shared record has no flag: it stays in OrderData and
// cannot slip into a pool. After a successful take Order() is null.
CustomerOrderData* Customer::TakePooledOrder() {
  if (!orderFromPool_) return nullptr;
  orderFromPool_ = false;
  CustomerOrderData* order = OrderData.Get();
  OrderData = nullptr;
  return order;
}

// False without an order and for the other order types, so a false result does not prove that the
// basket holds something.
bool Customer::HasTakenNothing() const {
  const CustomerOrderData* order = OrderData.Get();
  return order && order->OrderType() == CustomerOrderTypes::Market && order->ProductDatas.empty();
}

ProductsShelf* Customer::BasketShelf() const { return marketBasket ? marketBasket->Shelf() : nullptr; }

bool Customer::IsInPayingProcessNow() const {
  return (cashGroup && cashGroup->activeSelf()) || (cardGroup && cardGroup->activeSelf());
}

void Customer::DoPayment(bool isPaymentMethodCash) {
  if (auto* h = GetAnimatorHandler()) h->SetBooleanVariable("InPayment", true);
  if (cashGroup) cashGroup->SetActive(isPaymentMethodCash);
  if (cardGroup) cardGroup->SetActive(!isPaymentMethodCash);
}

void Customer::FinishPayment() {
  if (auto* h = GetAnimatorHandler()) h->SetBooleanVariable("InPayment", false);
  if (cashGroup) cashGroup->SetActive(false);
  if (cardGroup) cardGroup->SetActive(false);
}

void Customer::LeaveCashierLine() {
  BehaviourManager* m = GetBehaviourManager();
  if (m) m->StopABehaviour("InteractWithCashierLineBehaviour");
  if (game::CashierSpot* spot = cashierSpot.Get()) {
    if (CharacterLine* line = spot->Line()) line->ACharacterLeavedFromLine(this);
    // The desk may already be serving someone else, whose place must not be cleared.
    if (spot->CurrentCustomer() == this) spot->SetCurrentCustomer(nullptr);
  }
}

void Customer::MoveToServicePoint(game::ServiceSpot* spot) {
  LeaveCashierLine();
  if (BehaviourManager* m = GetBehaviourManager()) m->StartABehaviour("InteractWithServiceLineBehaviour", BehaviourValue{spot});
}

void Customer::LeaveFromCashierLineAfterOrderDecline() {
  LeaveCashierLine();
  if (BehaviourManager* m = GetBehaviourManager()) m->StartABehaviour("LeaveFromBuildingBehaviour");
}

void Customer::LeaveAfterCheckout() {
  LeaveCashierLine();
  // The bag depends on the order type, so this has to run while the customer still holds its
  // order. The customer stays on the active list until Leaved reports it.
  if (marketBag && Order() && Order()->OrderType() == CustomerOrderTypes::Market) marketBag->Show();
  if (BehaviourManager* m = GetBehaviourManager()) m->StartABehaviour("LeaveFromBuildingBehaviour");
}

void Customer::GiveUpAndLeave() {
  // Removing first frees the order record and the active place now, not after the walk to the
  // street end. The later removal through Leaved then finds no record to take.
  if (customersManager) customersManager->RemoveTheCustomerFromActiveList(this);
  if (BehaviourManager* m = GetBehaviourManager()) m->StartABehaviour("LeaveFromBuildingBehaviour");
}

void Customer::HideMarketBasket() {
  if (marketBasket) marketBasket->Hide();
}

void Customer::Leaved() {
  // Tweens on the agent and the transform are stopped before their targets go. The manager is told
  // before the destruction because it still reads the order from this customer.
  if (auto* a = Agent()) eng::tween::Tweens::Kill(a);
  eng::tween::Tweens::Kill(transform());
  if (customersManager) customersManager->ACustomerLeaved(this);
  world().Destroy(gameObject());
}

// ---- basket ----

void CustomerMarketBasket::Fields(eng::FieldVisitor& v) { v("shelf", shelf); }

void CustomerMarketBasket::Initialize() {
  // The slots are prepared on the first call; later calls just show the basket again, as Hide
  // leaves initialized_ set.
  if (!initialized_) shelf_access::PrepareSlots(shelf.Get());
  initialized_ = true;
  gameObject()->SetActive(true);
}

void CustomerMarketBasket::Hide() { gameObject()->SetActive(false); }

}  // namespace game
