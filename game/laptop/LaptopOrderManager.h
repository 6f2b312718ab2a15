#pragma once
// Orders and their delivery. Whatever is bought on the laptop becomes an order with a due time in
// wall-clock time (eng::Time::UtcNow), saved at once under "OrdersSave" with the order counter
// "OrderNo"; the caller takes the money in the same frame, so the frame's one commit holds both.
// The countdown runs in the order's tracking element (LaptopOrderUIManager), which reports the
// order due; the van is sent a few seconds before. A due order is delivered: its packs appear one
// by one, 0.5 s apart, around `packageSpawnPoint`.
//
// Nothing bought is ever lost or doubled by a quit or a crash:
// - an order being delivered stays in the save with the packs not yet out; each pack leaves the
//   saved order in the same frame as it enters the pack save, and the order goes with its last
//   pack. So a restart mid-delivery brings the rest at once, and no pack twice;
// - at start the whole saved list is read before anything is delivered, and an order overdue
//   then is delivered at once, before the order page is filled.
//
// One per session: the first instance is Instance(); a later one destroys its own object.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"
#include "game/core/Single.h"
#include "game/laptop/LaptopOrder.h"

namespace game {

class LaptopOrderUIManager;
class CargoCar;

class LaptopOrderManager : public eng::Component {
  TYPE_INFO(LaptopOrderManager, eng::Component)
 public:
  static constexpr const char* kOrdersKey = "OrdersSave";
  static constexpr const char* kOrderNoKey = "OrderNo";
  // Every order waits this long while the guided first game runs.
  static constexpr float kTutorialDuration = 5.f;
  static constexpr float kPackInterval = 0.5f;
  static constexpr float kProductOffset = 1.5f;
  static constexpr float kFurnitureOffset = 2.5f;

  eng::Ref<LaptopOrderUIManager> uiManager;
  std::vector<float> orderDurationsByOrderNo;
  std::vector<float> orderDurationsInLoop;
  eng::Ref<eng::Transform> packageSpawnPoint;
  eng::Ref<eng::Transform> homePackageSpawnPoint;
  float levelExpGainPerOrder = 3;
  eng::Ref<CargoCar> cargoCar;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static LaptopOrderManager* Instance() { return SingleInstance<LaptopOrderManager>(); }

  // A new order of these records (nothing when both are empty): experience, due time, the
  // order page's element, the counter and the save, all in this frame. The caller has taken the
  // money in this frame too.
  void NewPacksOrdered(const std::vector<ProductData*>& productDatas, const std::vector<FurnitureData*>& furnitureDatas);
  // Delivers the pending order with that ID; an ID that is not pending is ignored.
  void AnOrderCompleted(const std::string& orderID);
  // Drops every pending order and saves.
  void CleanOrders();
  void TriggerCargoCar();
  void SaveOrders();
  void LoadOrders();

  // The waiting time of order number n (the tutorial's short wait not applied).
  float OrderDuration(int n) const;
  static int OrderNo();
  static void SetOrderNo(int n);
  static std::string OrdersSave();
  // Pending orders in creation order.
  const std::vector<LaptopOrder>& Orders() const { return _orders; }
  // Orders whose packs are coming out now, with the packs still to come.
  const std::vector<LaptopOrder>& Delivering() const { return delivering_; }
  LaptopOrder* FindOrder(const std::string& id);

 private:
  eng::Routine Spawn(std::string orderId);
  // The next pack of a delivering order: made, put in the pack save and taken off the saved
  // order (one frame). False when the order has nothing left.
  bool SpawnNext(const std::string& orderId);
  eng::Vec3 SpawnPosition(float range) const;
  std::vector<LaptopOrder> _orders;
  std::vector<LaptopOrder> delivering_;
  bool loaded_ = false;
};

// The "orders" section of the state dump: [{"id", "due" (seconds left, 0 once due), "items":
// [record IDs still to come]}], pending orders first, then those being delivered.
void DumpOrders(eng::Json& dump);

}  // namespace game
