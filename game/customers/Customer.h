#pragma once
// A person who visits the shop: a character with the spots it uses, its order, its way out and
// the basket and bag it carries.
//
// Its order: a customer made from a template carries the template's order record (shared by
// every customer of that template, never filled). The customers manager gives an activated
// customer a record of its own from a pool (OrderFromPool); the shopping fills that record and
// the manager takes it back exactly once, when the customer stops being an active customer.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/data/Record.h"
#include "game/characters/Character.h"
#include "game/core/CatalogRecords.h"

namespace game {

class CustomersManager;
class CustomerMarketBasket;
class CustomerMarketBag;
class CashierSpot;
class ServiceSpot;
class MarketShelfSpot;
class InteractionVisitSpot;
class ProductsShelf;

class Customer : public Character {
  TYPE_INFO(Customer, Character)
 public:
  eng::Ref<CashierSpot> cashierSpot;
  eng::Ref<ServiceSpot> serviceSpot;
  eng::Ref<MarketShelfSpot> marketShelfSpot;
  eng::Ref<InteractionVisitSpot> interactionVisitSpot;
  eng::RecordRef<CustomerOrderData> OrderData;
  eng::Ref<eng::GameObject> Service;  // the item handed over at a service counter
  eng::Ref<eng::GameObject> cashGroup;
  eng::Ref<eng::GameObject> cardGroup;
  eng::Ref<eng::Transform> paymentExtendPoint;
  eng::Ref<eng::Transform> serviceSpawnPoint;
  eng::Ref<CustomersManager> customersManager;
  std::string profileSprite;
  eng::Ref<eng::Transform> targetLeavePoint;
  eng::Ref<CustomerMarketBasket> marketBasket;
  eng::Ref<CustomerMarketBag> marketBag;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;

  using Character::Initialize;
  // The wandering centre, the street end it leaves by and (when not empty) its id; finds its
  // manager among its ancestors and hides the payment in its hand.
  void Initialize(eng::Transform* randomMovementCenterPoint, eng::Transform* leavePoint, const std::string& newId);

  CashierSpot* GetCashierSpot() const;
  void SetCashierSpot(CashierSpot* s);
  ServiceSpot* GetServiceSpot() const;
  void SetServiceSpot(ServiceSpot* s);
  MarketShelfSpot* GetMarketShelfSpot() const;
  void SetMarketShelfSpot(MarketShelfSpot* s);
  InteractionVisitSpot* GetInteractionVisitSpot() const;
  void SetInteractionVisitSpot(InteractionVisitSpot* s);

  CustomerOrderData* Order() const { return OrderData.Get(); }
  // The order is a pooled record of its own (not the template's shared one).
  bool OrderFromPool() const { return orderFromPool_; }
  // Only the customers manager hands records out and takes them back.
  void SetPooledOrder(CustomerOrderData* order);
  CustomerOrderData* TakePooledOrder();
  // A shopping order that holds nothing (yet).
  bool HasTakenNothing() const;

  eng::Transform* PaymentExtendPoint() const { return paymentExtendPoint.Get(); }
  eng::Transform* ServiceSpawnPoint() const { return serviceSpawnPoint.Get(); }
  const std::string& ProfileSprite() const { return profileSprite; }
  eng::Transform* TargetLeavePoint() const { return targetLeavePoint.Get(); }
  CustomerMarketBasket* MarketBasket() const { return marketBasket.Get(); }
  CustomerMarketBag* MarketBag() const { return marketBag.Get(); }
  // The basket's shelf (null without a basket).
  ProductsShelf* BasketShelf() const;
  bool IsInPayingProcessNow() const;

  // The checkout shows the payment: "InPayment" on, the notes (cash) or the card in the hand.
  void DoPayment(bool isPaymentMethodCash);
  void FinishPayment();
  // Out of the checkout line, on to a service counter's line.
  void MoveToServicePoint(ServiceSpot* serviceSpot);
  // The player declined the order: out of the checkout line and away.
  void LeaveFromCashierLineAfterOrderDecline();
  // The desk's way to send a served customer off: out of the checkout line, the bag shown when
  // it bought goods, and away to its street end.
  void LeaveAfterCheckout();
  // A shopper who found nothing to buy: no longer an active customer (its order goes back at
  // once), off to its street end.
  void GiveUpAndLeave();
  void HideMarketBasket();
  // Gone from the shop and the street: tells the manager and removes the person.
  void Leaved();

 private:
  void LeaveCashierLine();
  bool orderFromPool_ = false;
};

// The basket a shopper carries: a small shelf of its own, in no level, never saved.
class CustomerMarketBasket : public eng::Component {
  TYPE_INFO(CustomerMarketBasket, eng::Component)
 public:
  eng::Ref<ProductsShelf> shelf;

  void Fields(eng::FieldVisitor& v) override;
  ProductsShelf* Shelf() const { return shelf.Get(); }
  // Prepares the shelf's slots and shows the basket (the first shelf visit).
  void Initialize();
  void Hide();
  bool IsInitialized() const { return initialized_; }

 private:
  bool initialized_ = false;
};

// The shopping bag a served shopper carries out.
class CustomerMarketBag : public eng::Component {
  TYPE_INFO(CustomerMarketBag, eng::Component)
 public:
  void Show() { gameObject()->SetActive(true); }
  void Hide() { gameObject()->SetActive(false); }
  bool IsShown() const { return gameObject()->activeSelf(); }
};

// A marker on customers (nothing else).
class CustomerMatchScript : public eng::Component {
  TYPE_INFO(CustomerMatchScript, eng::Component)
};

}  // namespace game
