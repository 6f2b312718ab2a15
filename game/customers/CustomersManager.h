#pragma once
// The street and the customers it brings. Passers-by (passive customers) walk from one street
// end to the other and vanish there; while the shop is open the manager turns one at a time
// into a customer (the passer-by nearest the shop front), gives it an order record of its own
// from the pool of its order type and starts the behaviour that type begins with.
//
// Pace: every baseCustomerCallDelay x 0.9^(cabins) x the price factor (0.75 .. 1.5 from the
// goods' average price factor) seconds while fewer customers are active than the visit spots
// + 2; the countdown stands still while the doors are closed (or at night). There is one call
// routine at a time: a call while one is under way is dropped, and the routine activates no one
// while the shop is closed (except a call the tutorial forces). At most cabins + 2 customers are
// active; at the limit the routine waits in 10 s steps.
//
// Orders: each active customer has its own pooled record (Customer::OrderFromPool); it goes back
// to its pool exactly once, when the customer stops being active (gave up, or left). Records of
// templates never enter a pool. An empty pool is an error in the level's data: the customer is
// sent away instead of shopping on a shared record.
#include <any>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/data/Record.h"
#include "engine/routine/Routine.h"
#include "game/core/CatalogRecords.h"

namespace game {

class Customer;
class LevelController;

class CustomersManager : public eng::Component {
  TYPE_INFO(CustomersManager, eng::Component)
 public:
  std::vector<eng::Ref<Customer>> passiveCustomers;
  std::vector<eng::Ref<Customer>> customers;
  std::vector<std::string> customerTemplates;
  eng::Ref<eng::Transform> centerPoint;
  float baseCustomerCallDelay = 25;
  float customerCallDelay = 0.75f;
  bool isInitialized = false;
  eng::Ref<eng::Transform> ToiletPoint;
  eng::Vec2 customerSpawnDelayMultiplierRangeByProductPrices{0.75f, 1.5f};
  int necessaryCustomerCountCalculateType = 0;
  eng::Ref<eng::Transform> leftSpawnPoint, rightSpawnPoint;
  std::vector<eng::Ref<eng::Transform>> initialPassiveCustomerSpawnPoints;
  int maxCustomerCount = 18;
  std::vector<eng::RecordRef<CustomerOrderData>> customerMarketOrderDatas;
  std::vector<eng::RecordRef<CustomerOrderData>> customerInteractVisitOrderDatas;
  bool isReady = false;
  std::string lastSpawnedCustomerTemplate;
  bool MaxCustomerReached = false;

  void Fields(eng::FieldVisitor& v) override;
  void LateUpdate() override;
  // Runs after the other late updates (the level's registries are in).
  int ExecutionOrder() const override { return 60; }

  int NecessaryCustomerCount() const;
  bool IsCustomersMissing() const;
  int MaxActiveCustomerCount() const;
  float CurrentCustomerSpawnDelayMultiplierByProductPrices() const;
  // Seconds from one call to the next while customers are missing.
  float CustomerCallInterval() const;

  void Initialize();
  // A new person at a street end from a template other than the last one, walking by: it
  // starts `initialBehaviourID` with `value`. Null when there is no template.
  Customer* SpawnNewCustomer(const std::string& initialBehaviourID, const std::any& value = {});
  // Brings one customer now (the tutorial's first customer): also while the shop is closed.
  void CallForACustomer();
  void APassiveCustomerActivated(Customer* customer);
  // No longer an active customer: its pooled order goes back (once).
  void RemoveTheCustomerFromActiveList(Customer* customer);
  void ACustomerLeaved(Customer* customer);
  void SetNecessaryCustomerCountCalculateType(int targetType) { necessaryCustomerCountCalculateType = targetType; }
  Customer* GetActiveCustomerOnShop() const;
  // A passer-by more when the street is below its limit.
  void TopUpStreet();
  // A call routine is under way.
  bool IsCalling() const;
  // Game time of the last activation (-1 before the first) and how many there were.
  double LastActivationTime() const { return lastActivation_; }
  int ActivationCount() const { return activations_; }
  // How many people the street has spawned so far.
  int SpawnCount() const { return spawned_; }

 private:
  eng::Routine CallRoutine(bool forced);
  eng::Routine InitialPassersBy();
  bool ActivateNearest();
  Customer* NearestPasserBy() const;
  bool IsOpen() const;
  eng::Transform* OtherEnd(eng::Transform* end) const;
  std::vector<eng::RecordRef<CustomerOrderData>>* PoolFor(CustomerOrderTypes type);
  void Prune();

  eng::RoutineHandle calling_;
  double lastActivation_ = -1;
  int activations_ = 0;
  int spawned_ = 0;
};

}  // namespace game
