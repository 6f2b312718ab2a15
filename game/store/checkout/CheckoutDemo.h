#pragma once
// A queue at the checkout for serving by hand: screenshots, trying the desk in a window, tuning
// its panels. OFF unless the run's debug switch named by `debugSwitch` is on (never saved):
//   flushmart --debug checkout-demo --set IsTutorialCompleted=1
// While on, shoppers from the customer templates appear inside the entrance one every
// `spawnEvery` seconds, each carrying one to `maxProducts` goods of the catalog in its basket
// and an order of its own listing them, and queue at the desk like any shopper; up to `count`
// wait at a time. Every `orderAtDeskEvery`-th comes with no order and is given one from the
// catalog at the desk, to pick from the menu (0: none does). SpawnShopper makes one such
// shopper at any time (demo on or off).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/CatalogRecords.h"

namespace game {

class Customer;

class CheckoutDemo : public eng::Component {
  TYPE_INFO(CheckoutDemo, eng::Component)
 public:
  std::string debugSwitch = "checkout-demo";
  std::vector<std::string> customerTemplates;
  int count = 4;
  int maxProducts = 3;
  float spawnEvery = 4;
  int orderAtDeskEvery = 3;
  eng::Ref<eng::Transform> spawnPoint;
  eng::Ref<eng::Transform> leavePoint;  // where a served shopper walks off to (and goes)

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  bool IsOn() const { return on_; }
  // A shopper at spawnPoint holding `products` in its basket (and its order), already queueing
  // at the level's first checkout desk. Null without a template to make it from. With type
  // InteractionVisit it comes to pay for visits instead (its order lists copies of `products`
  // as a cabin or sink adds its fee, and it carries nothing).
  Customer* SpawnShopper(const std::vector<ProductData*>& products,
                         CustomerOrderTypes type = CustomerOrderTypes::Market);

 private:
  bool on_ = false;
  int spawned_ = 0;
  float nextSpawn_ = 0;
  std::vector<eng::Ref<Customer>> shoppers_;
  // The shoppers' orders: records of their own, kept as long as the demo.
  std::vector<std::unique_ptr<CustomerOrderData>> orders_;
};

}  // namespace game
