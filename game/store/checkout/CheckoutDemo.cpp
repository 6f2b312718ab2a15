/*
 * Feeds the desk with generated shoppers while a debug switch is on. Start reads the switch, and
 * Update then drops shoppers who have left the cashier line, waits for a free place and the spawn
 * interval, and picks goods from the unlocked catalog. SpawnShopper builds the customer, its order
 * and, for a market order, the goods in its basket before it starts the queueing behaviour. The
 * count of successful spawns also drives the choice of template, the order IDs and the turn of
 * desk orders.
 */
#include "game/store/checkout/CheckoutDemo.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/platform/App.h"
#include "game/characters/Behaviour.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/customers/Customer.h"
#include "game/store/ProductsShelf.h"
#include "game/store/checkout/TrayAccess.h"

namespace game {
REGISTER_COMPONENT(CheckoutDemo)

void CheckoutDemo::Fields(eng::FieldVisitor& v) {
  v("debugSwitch", debugSwitch)("customerTemplates", customerTemplates)("count", count)("maxProducts", maxProducts)(
      "spawnEvery", spawnEvery)("orderAtDeskEvery", orderAtDeskEvery)("spawnPoint", spawnPoint)(
      "leavePoint", leavePoint);
}

void CheckoutDemo::Start() {
  on_ = eng::App::Options().Debug(debugSwitch);
  if (!on_) return;
  eng::Log::Info("Checkout demo on: up to " + std::to_string(count) + " shoppers queue at the desk");
  // Setting the next spawn to the current time lets the first shopper come without waiting out an
  // interval.
  nextSpawn_ = float(eng::Time::time());
}

Customer* CheckoutDemo::SpawnShopper(const std::vector<ProductData*>& products, CustomerOrderTypes type) {
  if (customerTemplates.empty() || !spawnPoint) return nullptr;
  // Templates are taken in turn: with three of them, spawns 0, 1, 2, 3 use templates 0, 1, 2, 0. A
  // failed spawn doesn't advance the count, so the same template is tried again next time.
  const std::string& tpl = customerTemplates[size_t(spawned_) % customerTemplates.size()];
  eng::Transform* at = spawnPoint.Get();
  eng::GameObject* go = eng::data::Spawn(world(), tpl, at->position(), at->rotation(), gameObject());
  auto* c = go ? go->GetComponent<Customer>() : nullptr;
  BehaviourManager* m = c ? c->GetBehaviourManager() : nullptr;
  if (!m) {
    eng::Log::Error("Checkout demo: " + tpl + " is no customer with behaviours");
    // The object may exist and still lack a Customer or its behaviours, so it is removed here
    // rather than left standing.
    if (go) world().Destroy(go);
    return nullptr;
  }
  ++spawned_;
  go->SetName("Demo Shopper " + std::to_string(spawned_));
  c->targetLeavePoint = leavePoint ? leavePoint : spawnPoint;
  auto order = std::make_unique<CustomerOrderData>();
  order->ID = "demo_" + std::to_string(spawned_);
  order->orderType = type;
  order->expgain = 5;
  if (type != CustomerOrderTypes::Market) {
    for (ProductData* p : products) order->AddProductData(p);
  }
  if (CustomerMarketBasket* basket = c->MarketBasket(); basket && type == CustomerOrderTypes::Market) basket->Initialize();
  for (ProductData* p : products) {
    if (!p || type != CustomerOrderTypes::Market) continue;
    order->ProductDatas.emplace_back(p);
    // The goods themselves ride in the basket, as if taken from a shelf.
    if (ProductsShelf* shelf = c->BasketShelf(); shelf && !p->Template.empty()) {
      eng::GameObject* item = eng::data::Spawn(world(), p->Template, c->transform()->position(),
                                               c->transform()->rotation(), shelf->gameObject());
      // An object that carries no product, or one the shelf doesn't accept, is destroyed so that
      // it isn't left loose in the world.
      ProductObject* product = tray_access::ProductOn(item);
      if (!product || !tray_access::Put(shelf, product))
        if (item) world().Destroy(item);
    }
  }
  // The customer gets a plain pointer while orders_ takes ownership. Moving the unique_ptr leaves
  // the order at the same address, so the pointer stays good for as long as orders_ holds it. Both
  // are done before the behaviour starts.
  c->OrderData = order.get();
  orders_.push_back(std::move(order));
  m->StartABehaviour("InteractWithCashierLineBehaviour");
  shoppers_.emplace_back(c);
  return c;
}

void CheckoutDemo::Update() {
  if (!on_) return;
  // A shopper takes up one of the count places just while this behaviour is active, so one who is
  // walking out already makes room for the next.
  std::erase_if(shoppers_, [](auto& r) { return !r || !r->GetBehaviourManager()->IsBehaviourActive(
                                                          "InteractWithCashierLineBehaviour"); });
  if (int(shoppers_.size()) >= count || float(eng::Time::time()) < nextSpawn_) return;
  // The timer moves on before the catalog and spawn checks, so a failing attempt is repeated once
  // per interval and not every frame.
  nextSpawn_ = float(eng::Time::time()) + spawnEvery;
  GlobalCatalogManager* catalog = GlobalCatalogManager::Instance();
  if (!catalog) return;
  std::vector<ProductData*> goods;
  for (auto& ref : catalog->ProductDatas)
    if (ProductData* p = ref.Get(); p && p->IsUnlocked() && !p->Template.empty()) goods.push_back(p);
  if (goods.empty()) return;
  // With orderAtDeskEvery at 4, the fourth shopper (spawned_ is 3) comes with no products and a
  // Default order. Zero or less turns these off.
  if (orderAtDeskEvery > 0 && (spawned_ + 1) % orderAtDeskEvery == 0) {
    SpawnShopper({}, CustomerOrderTypes::Default);
    return;
  }
  std::vector<ProductData*> picked;
  // The upper bound is exclusive: maxProducts of 3 gives 1 to 3 items, and 0 still gives 1. Each
  // pick is independent, so a product can repeat.
  const int n = eng::Random::Range(1, std::max(1, maxProducts) + 1);
  for (int i = 0; i < n; ++i) picked.push_back(goods[size_t(eng::Random::Range(0, int(goods.size())))]);
  SpawnShopper(picked);
}

}  // namespace game
