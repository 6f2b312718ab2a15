/*
 * Turns purchases into timed orders, keeps them saved and puts their packs into the world. An
 * order starts in `_orders`; when its element reports it due, or loading finds it overdue, it
 * moves to `delivering_`, and a routine takes one pack at a time off it until it is empty. These
 * changes end in SaveOrders(), which writes both lists as one document, so a new step that changes
 * either list must save too. The saved list has to be read before the first write.
 */
#include "game/laptop/LaptopOrderManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/JsonDoc.h"
#include "engine/data/Prefab.h"
#include "engine/data/PrefStore.h"
#include "game/core/DataManager.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/laptop/CargoCar.h"
#include "game/laptop/DeliveryHooks.h"
#include "game/laptop/LaptopOrderUIManager.h"

namespace game {
REGISTER_COMPONENT(LaptopOrderManager)

using eng::data::Prefs;

void LaptopOrderManager::Fields(eng::FieldVisitor& v) {
  v("uiManager", uiManager)("orderDurationsByOrderNo", orderDurationsByOrderNo)("orderDurationsInLoop",
                                                                               orderDurationsInLoop)(
      "packageSpawnPoint", packageSpawnPoint)("homePackageSpawnPoint", homePackageSpawnPoint)(
      "levelExpGainPerOrder", levelExpGainPerOrder)("cargoCar", cargoCar);
}

void LaptopOrderManager::Awake() {
  if (!ClaimSingle(this)) {
    eng::Log::Warning("A second LaptopOrderManager destroys its own object");
    world().Destroy(gameObject());
  }
}

void LaptopOrderManager::OnDestroy() { ReleaseSingle(this); }

void LaptopOrderManager::Start() {
  // A duplicate must not read the save, or it would deliver the same overdue orders a second time.
  if (Instance() != this) return;
  LoadOrders();
  if (LaptopOrderUIManager* ui = uiManager.Get()) ui->Initialize(this, _orders);
}

int LaptopOrderManager::OrderNo() { return Prefs().GetInt(kOrderNoKey, 0); }
void LaptopOrderManager::SetOrderNo(int n) { Prefs().SetInt(kOrderNoKey, n); }
std::string LaptopOrderManager::OrdersSave() { return Prefs().GetString(kOrdersKey, ""); }

// The fixed waits come first, then the loop list over and over. With fixed waits {10, 20} and loop
// waits {30, 40}, n = 1 gives 20, n = 2 gives index 0 and so 30, and n = 5 gives (5 - 2) % 2 = 1
// and so 40.
float LaptopOrderManager::OrderDuration(int n) const {
  const int first = int(orderDurationsByOrderNo.size());
  if (n >= 0 && n < first) return orderDurationsByOrderNo[size_t(n)];
  if (orderDurationsInLoop.empty()) {
    // Nothing to loop over: the last fixed wait, else none.
    return first > 0 ? orderDurationsByOrderNo.back() : 0.f;
  }
  const int loop = int(orderDurationsInLoop.size());
  // A negative n would leave a negative remainder; adding `loop` and taking % again brings it into
  // range. With first = 2 and loop = 2, n = -1 gives -3 % 2 = -1, then index 1.
  const int i = ((n - first) % loop + loop) % loop;
  return orderDurationsInLoop[size_t(i)];
}

LaptopOrder* LaptopOrderManager::FindOrder(const std::string& id) {
  for (auto& o : _orders)
    if (o.ID == id) return &o;
  return nullptr;
}

void LaptopOrderManager::NewPacksOrdered(const std::vector<ProductData*>& productDatas,
                                         const std::vector<FurnitureData*>& furnitureDatas) {
  if (productDatas.empty() && furnitureDatas.empty()) return;
  DataManager::SetCurrentLevelExp(DataManager::CurrentLevelExp() + levelExpGainPerOrder);
  const int n = OrderNo();
  // The counter also advances for tutorial orders, so if order 0 was one, the next order takes the
  // wait of number 1.
  const float wait = DataManager::IsTutorialCompleted() ? OrderDuration(n) : kTutorialDuration;
  const auto due = eng::Time::UtcNow() +
                   std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(wait));
  LaptopOrder order;
  order.Initialize("Order_" + std::to_string(n), due, productDatas, furnitureDatas);
  _orders.push_back(std::move(order));
  if (LaptopOrderUIManager* ui = uiManager.Get()) ui->AddNewOrderUIElement(_orders.back());
  SetOrderNo(n + 1);
  SaveOrders();
  eng::Log::Info("Order_" + std::to_string(n) + " placed: " + std::to_string(productDatas.size()) +
                 " product packs, " + std::to_string(furnitureDatas.size()) + " furniture boxes, due in " +
                 std::to_string(int(std::ceil(wait))) + " s");
}

void LaptopOrderManager::SaveOrders() {
  // Never before the saved list has been read: that would write a half-known list over it.
  if (!loaded_) LoadOrders();
  std::vector<const LaptopOrder*> all;
  for (auto& o : _orders) all.push_back(&o);
  // Leaving these out would lose the packs still to come if the game stopped during a delivery.
  for (auto& o : delivering_) all.push_back(&o);
  for (auto& o : _orders) o.CompleteTimeString = FormatOrderTime(o.CompleteTime);
  eng::data::WriteJsonDocument(Prefs(), kOrdersKey, OrdersToJson(all));
}

void LaptopOrderManager::LoadOrders() {
  if (loaded_) return;
  // Set before the work: the deliveries below call SaveOrders(), which would otherwise start
  // loading again.
  loaded_ = true;
  auto doc = eng::data::ReadJsonDocument(Prefs(), kOrdersKey);
  if (!doc) return;
  GlobalCatalogManager* catalog = GlobalCatalogManager::Instance();
  OrderRecordLookup lookup;
  lookup.product = [catalog](int n) { return catalog ? catalog->ProductByNumber(n) : nullptr; };
  lookup.furniture = [catalog](int n) { return catalog ? catalog->FurnitureByNumber(n) : nullptr; };
  const WallTime now = eng::Time::UtcNow();
  // Every saved order first; only then are the due ones delivered (each delivery saves).
  for (auto& o : OrdersFromJson(*doc, lookup, now)) {
    if (o.IsEmpty()) {
      eng::Log::Warning("Saved order " + o.ID + " names nothing that is in the catalog; dropped");
      continue;
    }
    _orders.push_back(std::move(o));
  }
  // The IDs are copied first because AnOrderCompleted() erases from `_orders`, which must not
  // happen inside a loop over it.
  std::vector<std::string> due;
  for (auto& o : _orders)
    if (o.SecondsLeft(now) <= 0) due.push_back(o.ID);
  for (auto& id : due) AnOrderCompleted(id);
}

// Pass a string of your own, not the ID inside the order: the order is moved away and erased
// before `orderID` is used for the last time.
void LaptopOrderManager::AnOrderCompleted(const std::string& orderID) {
  auto it = std::find_if(_orders.begin(), _orders.end(), [&](const LaptopOrder& o) { return o.ID == orderID; });
  if (it == _orders.end()) return;
  // The order stays saved, with what has not come out yet, until its last pack is out.
  delivering_.push_back(std::move(*it));
  _orders.erase(it);
  SaveOrders();
  eng::StartRoutine(this, Spawn(orderID));
}

void LaptopOrderManager::CleanOrders() {
  // Orders already in `delivering_` are left alone and go on coming out.
  _orders.clear();
  if (LaptopOrderUIManager* ui = uiManager.Get()) ui->Clear();
  SaveOrders();
}

void LaptopOrderManager::TriggerCargoCar() {
  if (CargoCar* car = cargoCar.Get()) car->Trigger();
}

// Each axis is shifted on its own by at most `range`, so the area is a box and not a ball. With
// 1.5 a pack appears between 1.5 below and 1.5 above the point.
eng::Vec3 LaptopOrderManager::SpawnPosition(float range) const {
  eng::Vec3 at = packageSpawnPoint ? packageSpawnPoint->position() : transform()->position();
  // x of one point in the unit disc, y of a second, x of a third.
  const float x = eng::Random::InsideUnitCircle().x;
  const float y = eng::Random::InsideUnitCircle().y;
  const float z = eng::Random::InsideUnitCircle().x;
  return at + eng::Vec3(x, y, z) * range;
}

// Products come out before furniture. The order is found by ID on each call, since `delivering_`
// may change in the wait between two packs.
bool LaptopOrderManager::SpawnNext(const std::string& orderId) {
  auto it = std::find_if(delivering_.begin(), delivering_.end(), [&](const LaptopOrder& o) { return o.ID == orderId; });
  if (it == delivering_.end()) return false;
  LaptopOrder& order = *it;
  const eng::Quat rotation = packageSpawnPoint ? packageSpawnPoint->rotation() : eng::Quat(1, 0, 0, 0);
  bool made = false;
  if (!order.ProductDatas.empty()) {
    ProductData* record = order.ProductDatas.front().Get();
    // The pack leaves the order before it is made, and the outcome is not looked at: one that
    // cannot be made is passed over and the next still comes.
    order.ProductDatas.erase(order.ProductDatas.begin());
    if (record) made = DeliverProductPack(world(), *record, SpawnPosition(kProductOffset), rotation);
  } else if (!order.FurnitureDatas.empty()) {
    FurnitureData* record = order.FurnitureDatas.front().Get();
    order.FurnitureDatas.erase(order.FurnitureDatas.begin());
    if (record) made = DeliverFurniturePack(world(), *record, SpawnPosition(kFurnitureOffset), rotation);
  } else {
    return false;
  }
  (void)made;
  // Neither `order` nor `it` may be used after this erase. The save comes after it, so an emptied
  // order leaves the saved list as well.
  if (order.IsEmpty()) delivering_.erase(it);
  SaveOrders();
  return true;
}

// The ID is taken by value because the routine resumes after the caller's string may be gone.
// Three packs come out about 0, 0.5 and 1 s after the first call; the call after the next wait
// finds no order and ends the routine.
eng::Routine LaptopOrderManager::Spawn(std::string orderId) {
  while (SpawnNext(orderId)) co_await eng::WaitSeconds(kPackInterval);
}

// ---- the dump ----------------------------------------------------------------------------------

void DumpOrders(eng::Json& dump) {
  eng::Json list = eng::Json::array();
  if (LaptopOrderManager* m = LaptopOrderManager::Instance()) {
    const WallTime now = eng::Time::UtcNow();
    auto add = [&](const LaptopOrder& o, bool delivering) {
      eng::Json items = eng::Json::array();
      for (auto& p : o.ProductDatas)
        if (p) items.push_back(p->ID);
      for (auto& f : o.FurnitureDatas)
        if (f) items.push_back(f->ID);
      // Overdue shows as 0; the rest is rounded to two decimals, 12.3456 to 12.35.
      const double left = delivering ? 0.0 : std::max(0.0, o.SecondsLeft(now));
      list.push_back({{"id", o.ID}, {"due", std::round(left * 100) / 100}, {"items", std::move(items)}});
    };
    for (auto& o : m->Orders()) add(o, false);
    for (auto& o : m->Delivering()) add(o, true);
  }
  dump["orders"] = std::move(list);
}

}  // namespace game
