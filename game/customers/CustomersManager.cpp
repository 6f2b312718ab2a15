/*
 * Keeps the street populated and turns passers-by into active customers. LateUpdate runs a
 * countdown and starts CallRoutine, which waits for room and opening hours and then lets
 * ActivateNearest move one person from the passive to the active list and lend it an order record.
 * RemoveTheCustomerFromActiveList reverses that loan, and ACustomerLeaved adds a replacement to
 * the street. The routines suspend between steps, so lists, limits and references are checked
 * again after waits.
 */
#include "game/customers/CustomersManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "game/characters/Behaviour.h"
#include "game/characters/MovementBehaviours.h"
#include "game/core/DataManager.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/core/LevelController.h"
#include "game/customers/Customer.h"

namespace game {
REGISTER_COMPONENT(CustomersManager)

namespace {
template <class T>
bool Holds(const std::vector<eng::Ref<T>>& list, const T* item) {
  return std::any_of(list.begin(), list.end(), [&](const eng::Ref<T>& r) { return r.GetRaw() == item; });
}
template <class T>
void Drop(std::vector<eng::Ref<T>>& list, const T* item) {
  // Empty references go along with the item, so a drop also tidies the list.
  std::erase_if(list, [&](const eng::Ref<T>& r) { return !r || r.GetRaw() == item; });
}
}  // namespace

void CustomersManager::Fields(eng::FieldVisitor& v) {
  v("customerTemplates", customerTemplates)("centerPoint", centerPoint)("baseCustomerCallDelay", baseCustomerCallDelay)(
      "customerCallDelay", customerCallDelay)("ToiletPoint", ToiletPoint)(
      "customerSpawnDelayMultiplierRangeByProductPrices", customerSpawnDelayMultiplierRangeByProductPrices)(
      "necessaryCustomerCountCalculateType", necessaryCustomerCountCalculateType)("leftSpawnPoint", leftSpawnPoint)(
      "rightSpawnPoint", rightSpawnPoint)("initialPassiveCustomerSpawnPoints", initialPassiveCustomerSpawnPoints)(
      "maxCustomerCount", maxCustomerCount)("customerMarketOrderDatas", customerMarketOrderDatas)(
      "customerInteractVisitOrderDatas", customerInteractVisitOrderDatas);
}

// ---- counts and pace ----

int CustomersManager::NecessaryCustomerCount() const {
  // Three visit spots ask for 5 customers, no level for 2. This decides when to call;
  // MaxActiveCustomerCount decides whether the call may bring anyone, so with no cabins those 5
  // still stop at 2.
  LevelController* level = LevelController::Current();
  return (level ? int(level->interactionVisitSpots.size()) : 0) + 2;
}

bool CustomersManager::IsCustomersMissing() const { return int(customers.size()) < NecessaryCustomerCount(); }

int CustomersManager::MaxActiveCustomerCount() const {
  LevelController* level = LevelController::Current();
  return (level ? level->GetAmountTypeOfFurniture(FurnitureType::Cabine) : 0) + 2;
}

float CustomersManager::CurrentCustomerSpawnDelayMultiplierByProductPrices() const {
  auto* catalog = GlobalCatalogManager::Instance();
  const float average = catalog ? catalog->AveragePriceMultiplierOfProducts() : 1.f;
  // Maps an average of 0.5 to 0 and 2.0 to 1, clamped outside. With the default range an average
  // of 1.0 gives t = 1/3 and a factor of 0.75 + 0.75 / 3 = 1.0, which is also the result without a
  // catalog. Dearer goods mean longer waits.
  const float t = std::clamp((average - 0.5f) / 1.5f, 0.f, 1.f);
  const eng::Vec2 r = customerSpawnDelayMultiplierRangeByProductPrices;
  return r.x + (r.y - r.x) * t;
}

float CustomersManager::CustomerCallInterval() const {
  LevelController* level = LevelController::Current();
  const int cabins = level ? level->GetAmountTypeOfFurniture(FurnitureType::Cabine) : 0;
  // With the default delay of 25, two cabins and a price factor of 1.0 this is 25 x 0.81 = 20.25
  // seconds.
  return baseCustomerCallDelay * std::pow(0.9f, float(cabins)) * CurrentCustomerSpawnDelayMultiplierByProductPrices();
}

bool CustomersManager::IsOpen() const {
  LevelController* level = LevelController::Current();
  return level && level->IsRestaurantOpen();
}

bool CustomersManager::IsCalling() const { return eng::Routines::IsRunning(calling_); }

// ---- the frame ----

void CustomersManager::Prune() {
  std::erase_if(customers, [](const eng::Ref<Customer>& r) { return !r; });
  std::erase_if(passiveCustomers, [](const eng::Ref<Customer>& r) { return !r; });
}

void CustomersManager::LateUpdate() {
  if (!isInitialized) Initialize();
  Prune();
  // Once true, isReady is not tested again here. Until then the countdown stands still, so no call
  // starts before the tutorial is done and the furniture is loaded, except through
  // CallForACustomer.
  if (!isReady) {
    LevelController* level = LevelController::Current();
    isReady = DataManager::IsTutorialCompleted() && level && level->IsFurnitureLoaded();
    return;
  }
  if (customerCallDelay > 0) {
    // The frame that brings the countdown to zero still returns; the call follows in the next
    // frame.
    if (IsOpen()) customerCallDelay -= eng::Time::deltaTime();
    return;
  }
  if (IsCustomersMissing()) {
    // The delay restarts even if an earlier routine is still waiting, so missed calls do not pile
    // up.
    if (!IsCalling()) calling_ = eng::StartRoutine(this, CallRoutine(false));
    customerCallDelay = CustomerCallInterval();
  } else {
    // Enough customers are active, so look again shortly instead of after a full call interval.
    customerCallDelay = eng::Random::Range(1.5f, 3.f);
  }
}

void CustomersManager::Initialize() {
  isInitialized = true;
  // Customers placed with the manager in the level.
  for (Customer* c : gameObject()->GetComponentsInChildren<Customer>()) {
    if (Holds(customers, c)) continue;
    // These people join the active list directly, without passing through ActivateNearest, so they
    // receive no pooled record.
    c->Initialize(centerPoint.Get(), eng::Random::Range(0, 2) == 0 ? rightSpawnPoint.Get() : leftSpawnPoint.Get(), "");
    customers.emplace_back(c);
  }
  // Each record in one pool, once.
  std::vector<const CustomerOrderData*> seen;
  // The seen list spans both pools: a record listed in both stays in the market pool, which is
  // handled first, and is dropped from the other. Otherwise two customers could fill the same
  // record at once.
  for (auto* pool : {&customerMarketOrderDatas, &customerInteractVisitOrderDatas})
    std::erase_if(*pool, [&](const eng::RecordRef<CustomerOrderData>& r) {
      if (!r || std::find(seen.begin(), seen.end(), r.Get()) != seen.end()) {
        eng::Log::Error("Customers: an order record is missing or in a pool twice; it is left out");
        return true;
      }
      seen.push_back(r.Get());
      return false;
    });
  eng::StartRoutine(this, InitialPassersBy());
}

eng::Routine CustomersManager::InitialPassersBy() {
  // A copy, because the loop suspends and the member list could change in the meantime.
  const auto points = initialPassiveCustomerSpawnPoints;
  for (const eng::Ref<eng::Transform>& point : points) {
    if (!point || !point->gameObject()->activeInHierarchy()) continue;
    eng::Ref<Customer> c(SpawnNewCustomer("LeaveFromBuildingBehaviour"));
    co_await eng::AfterUpdates();
    if (!c || !point) continue;
    // The jump from the street end to the point happens while the person is switched off;
    // NearestPasserBy skips inactive people, so it cannot be called to the shop halfway. It may
    // vanish during a wait, hence the repeated checks of the reference.
    c->gameObject()->SetActive(false);
    c->transform()->SetPosition(point->position());
    const float turn = float(eng::Random::Range(-360, 360));
    c->transform()->SetRotation(point->rotation() * eng::math::Euler(0, turn, 0));
    co_await eng::AfterUpdates();
    if (c) c->gameObject()->SetActive(true);
  }
}

// ---- the street ----

eng::Transform* CustomersManager::OtherEnd(eng::Transform* end) const {
  return end == rightSpawnPoint.Get() ? leftSpawnPoint.Get() : rightSpawnPoint.Get();
}

Customer* CustomersManager::SpawnNewCustomer(const std::string& initialBehaviourID, const std::any& value) {
  if (customerTemplates.empty()) {
    eng::Log::Error("Customers: no customer templates");
    return nullptr;
  }
  // Any template but the last one (the first when there is no other).
  const size_t n = customerTemplates.size();
  const bool lastListed =
      std::find(customerTemplates.begin(), customerTemplates.end(), lastSpawnedCustomerTemplate) != customerTemplates.end();
  // The last template is skipped in the count and in the walk below. With A, B, C and B last,
  // choices is 2; a pick of 1 passes A, skips B and lands on C. A single template that was also
  // the last gives 0 choices, and the front one is used again.
  const int choices = int(n) - (lastListed ? 1 : 0);
  const std::string* chosen = &customerTemplates.front();
  if (choices > 0) {
    int pick = eng::Random::Range(0, choices);
    for (const std::string& t : customerTemplates) {
      if (lastListed && t == lastSpawnedCustomerTemplate) continue;
      if (pick-- == 0) {
        chosen = &t;
        break;
      }
    }
  }
  // Noted before the spawn, so a template that fails to make a customer is passed over on the next
  // attempt if there is another.
  lastSpawnedCustomerTemplate = *chosen;

  eng::Transform* end = eng::Random::Range(0, 2) == 0 ? rightSpawnPoint.Get() : leftSpawnPoint.Get();
  if (!end) {
    eng::Log::Error("Customers: the street has no spawn points");
    return nullptr;
  }
  eng::Vec3 at;
  NavmeshExtensions::RandomPoint(end->position(), 0.5f, at);
  eng::GameObject* go = eng::data::Spawn(world(), lastSpawnedCustomerTemplate, at, end->rotation(), gameObject());
  Customer* c = go ? go->GetComponent<Customer>() : nullptr;
  if (!c) {
    eng::Log::Error("Customers: template " + lastSpawnedCustomerTemplate + " makes no customer");
    if (go) world().Destroy(go);
    return nullptr;
  }
  go->SetName(lastSpawnedCustomerTemplate + " " + std::to_string(++spawned_));
  // Must come before the behaviour starts, as it sets the wandering centre and the leave point.
  // That point is the opposite street end, so the person crosses the whole street.
  c->Initialize(centerPoint.Get(), OtherEnd(end), "");
  if (BehaviourManager* m = c->GetBehaviourManager()) m->StartABehaviour(initialBehaviourID, value);
  passiveCustomers.emplace_back(c);
  return c;
}

void CustomersManager::TopUpStreet() {
  Prune();
  // Both lists count towards the limit, and pruning first keeps vanished people from taking up
  // places. At most one person is added per call.
  if (int(passiveCustomers.size() + customers.size()) < maxCustomerCount) SpawnNewCustomer("LeaveFromBuildingBehaviour");
}

Customer* CustomersManager::NearestPasserBy() const {
  if (!centerPoint) return nullptr;
  const eng::Vec3 c = centerPoint->position();
  Customer* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const eng::Ref<Customer>& p : passiveCustomers) {
    if (!p || !p->gameObject()->activeInHierarchy()) continue;
    const float d = glm::distance(p->transform()->position(), c);
    // On equal distances the earlier entry in the list wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = p.Get();
    }
  }
  return best;
}

// ---- calling customers ----

void CustomersManager::CallForACustomer() {
  if (IsCalling()) return;
  calling_ = eng::StartRoutine(this, CallRoutine(true));
}

// Loops until one passer-by has been activated. A forced call skips the wait for opening but still
// respects the active limit. A failed attempt tops up the street and tries again after half a
// second or so, which lets an empty street recover.
eng::Routine CustomersManager::CallRoutine(bool forced) {
  for (;;) {
    if (int(customers.size()) >= MaxActiveCustomerCount()) {
      MaxCustomerReached = true;
      co_await eng::WaitSeconds(10);
    } else if (MaxCustomerReached) {
      co_await eng::WaitSeconds(10);
    }
    MaxCustomerReached = false;
    // Nobody comes in while the doors are closed (or at night): the call waits for opening.
    while (!forced && !IsOpen()) co_await eng::NextFrame();
    Prune();
    // The wait for opening can be long, so the limit is tested again right before the activation.
    if (int(customers.size()) < MaxActiveCustomerCount() && ActivateNearest()) break;
    // Nobody about, or the limit came meanwhile: more people on the street, and again.
    co_await eng::AfterUpdates();
    TopUpStreet();
    co_await eng::AfterUpdates();
    co_await eng::WaitSeconds(0.5f);
  }
  co_await eng::AfterUpdates();
  TopUpStreet();
  // The routine still counts as running during this pause, so calls made within 5.5 seconds of an
  // activation are dropped too.
  co_await eng::WaitSeconds(5.5f);
}

std::vector<eng::RecordRef<CustomerOrderData>>* CustomersManager::PoolFor(CustomerOrderTypes type) {
  if (type == CustomerOrderTypes::Market) return &customerMarketOrderDatas;
  if (type == CustomerOrderTypes::InteractionVisit) return &customerInteractVisitOrderDatas;
  // Default orders have no pool: such a customer keeps its template's record and simply leaves.
  return nullptr;
}

// Returns false just when nobody is about. A person who is sent away still returns true, so the
// call counts as done and the routine does not try another at once.
bool CustomersManager::ActivateNearest() {
  Customer* c = NearestPasserBy();
  if (!c) return false;
  APassiveCustomerActivated(c);
  BehaviourManager* m = c->GetBehaviourManager();
  const std::vector<std::string> everything;
  if (m) m->StopAllBehaviours(&everything);
  lastActivation_ = eng::Time::time();
  ++activations_;

  // The type must be read here, before SetPooledOrder replaces the template's record.
  const CustomerOrderData* templateOrder = c->Order();
  const char* first = "InteractWithCashierLineBehaviour";  // no order: it orders at the checkout
  bool sentAway = false;
  if (templateOrder) {
    switch (templateOrder->OrderType()) {
      case CustomerOrderTypes::Market: first = "InteractWithShelfLineBehaviour"; break;
      case CustomerOrderTypes::InteractionVisit: first = "InteractWithInteractionVisitSpotLineBehaviour"; break;
      case CustomerOrderTypes::Default: first = "LeaveFromBuildingBehaviour"; break;  // it turns away
    }
    if (auto* pool = PoolFor(templateOrder->OrderType())) {
      if (pool->empty() || !pool->front()) {
        // Shopping on the template's shared record would mix orders: it goes instead.
        eng::Log::Error("Missing order data! Add more data to fix this problem.");
        sentAway = true;
      } else {
        CustomerOrderData* own = pool->front().Get();
        // Out of the pool while in use, so no one else can get it. Records come back at the end,
        // so they take turns.
        pool->erase(pool->begin());
        own->ClearProducts();
        c->SetPooledOrder(own);
      }
    }
  }
  if (!sentAway && m && !m->GetABehaviour(first)) {
    eng::Log::Error(c->gameObject()->name() + " has no " + first + "; it leaves instead");
    sentAway = true;
  }
  if (sentAway) {
    // Undoes the activation, including a record lent just above when the behaviour is missing. The
    // person is then in neither list and no longer counts towards the limits while walking off.
    RemoveTheCustomerFromActiveList(c);
    first = "LeaveFromBuildingBehaviour";
  }
  eng::Log::Info(c->gameObject()->name() + " comes to the shop: " + first);
  if (m) m->StartABehaviour(first);
  return true;
}

void CustomersManager::APassiveCustomerActivated(Customer* customer) {
  if (!customer) return;
  Drop(passiveCustomers, customer);
  if (!Holds(customers, customer)) customers.emplace_back(customer);
}

void CustomersManager::RemoveTheCustomerFromActiveList(Customer* customer) {
  if (!customer) return;
  // Null for a template's order or when the record has already gone back, which makes repeated
  // calls harmless. The products are cleared so the pool holds empty records.
  if (CustomerOrderData* order = customer->TakePooledOrder()) {
    order->ClearProducts();
    if (auto* pool = PoolFor(order->OrderType())) {
      const bool there = std::any_of(pool->begin(), pool->end(), [&](auto& r) { return r.Get() == order; });
      if (!there) pool->push_back(eng::RecordRef<CustomerOrderData>{order});
    }
  }
  Drop(customers, customer);
}

void CustomersManager::ACustomerLeaved(Customer* customer) {
  // The person may be a passer-by or a customer, so both lists are cleared. Its object still
  // exists at this moment, so pruning alone would not remove it. Doing this before the top-up
  // frees its place for the replacement.
  Drop(passiveCustomers, customer);
  RemoveTheCustomerFromActiveList(customer);
  TopUpStreet();
}

Customer* CustomersManager::GetActiveCustomerOnShop() const {
  // The first in list order with x above 8, not the nearest or the furthest in.
  for (const eng::Ref<Customer>& c : customers)
    if (c && c->transform()->position().x > 8) return c.Get();
  return nullptr;
}

}  // namespace game
