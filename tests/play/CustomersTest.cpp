// The street and its customers in the real level, with the tutorial behind the player: the pace
// of the calls, closed doors, the templates, the order pools, shoppers who find nothing, and a
// crowd that shares the floor with the player.
#include <filesystem>
#include <fstream>

#include "ShopSupport.h"
#include "engine/core/Log.h"
#include "game/characters/CharacterLine.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomersDump.h"
#include "game/furniture/Furniture.h"
#include "game/store/CashierSpot.h"

namespace {

using eng::Vec3;

// The countdown is looked at once a frame: a call comes up to a couple of frames after it ran out.
constexpr double kFrame = 1.0 / 60.0;

// ---- pace -------------------------------------------------------------------------------------

struct PaceCase {
  const char* name;
  const char* priceFactor;  // every product's saved sell price factor
  int extraCabins;          // on top of the shop's one
  double interval;          // seconds between two calls
};

class CustomersPace : public ShopLevel, public ::testing::WithParamInterface<PaceCase> {
 protected:
  // The IDs of every product of the shipped catalog's goods (the average price runs over them).
  static std::vector<std::string> GoodsIds() {
    std::vector<std::string> ids;
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(GAME_SOURCE_CONTENT_DIR) / "catalog/ProductDatas")) {
      std::ifstream in(e.path());
      auto record = eng::Json::parse(in, nullptr, false);
      if (record.is_object() && record.contains("ID")) ids.push_back(record["ID"].get<std::string>());
    }
    return ids;
  }
  void AdjustShop(eng::AppOptions& o) override {
    for (const std::string& id : GoodsIds())
      o.sets.push_back({id + "_SavedSellPriceMultiplier:float", GetParam().priceFactor});
  }
  // A cabin the player bought, placed in a cell not yet opened (out of everyone's way).
  void AddCabin(int i) {
    eng::data::SpawnOptions so;
    so.parent = level->gameObject();
    so.position = Vec3(-5.f - 2.f * float(i), 0, -7.5f);
    eng::GameObject* go = eng::data::Spawn(*world, "CabinClassic", so);
    ASSERT_NE(go, nullptr);
    auto* piece = go->GetComponent<game::Furniture>();
    ASSERT_NE(piece, nullptr);
    piece->SetId("test-cabin-" + std::to_string(i));
    level->NewFurnitureAdded(piece);
  }
};

TEST_P(CustomersPace, CallsFollowTheCabinsAndThePrices) {
  const PaceCase& c = GetParam();
  EXPECT_NEAR(game::GlobalCatalogManager::Instance()->AveragePriceMultiplierOfProducts(), std::stof(c.priceFactor),
              1e-4f);
  for (int i = 0; i < c.extraCabins; ++i) AddCabin(i);
  ASSERT_EQ(level->GetAmountTypeOfFurniture(game::FurnitureType::Cabine), 1 + c.extraCabins);
  // The gap from the second to the third call was timed with the cabins above in place.
  const std::vector<double> t = ActivationTimes(3, 3 * c.interval + 10);
  ASSERT_EQ(t.size(), 3u) << "customers came at " << ::testing::PrintToString(t);
  EXPECT_NEAR(t[2] - t[1], c.interval, 3 * kFrame);
  if (c.extraCabins == 0) {
    EXPECT_NEAR(t[1] - t[0], c.interval, 3 * kFrame);
  }
}

INSTANTIATE_TEST_SUITE_P(Shop, CustomersPace,
                         ::testing::Values(PaceCase{"AveragePrices", "1", 0, 22.5},
                                           PaceCase{"DearGoods", "2", 0, 33.75},
                                           PaceCase{"CheapGoodsTwoCabins", "0.5", 1, 15.1875},
                                           PaceCase{"RaisedPricesFourCabins", "1.25", 3, 25 * 0.6561 * 1.125}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing the doors stops the countdown where it stands: nobody comes in meanwhile, and after
// opening the next customer comes as much later as the doors were shut.
TEST_F(ShopLevel, ClosedDoorsFreezeTheCountdown) {
  const std::vector<double> first = ActivationTimes(1, 30);
  ASSERT_EQ(first.size(), 1u);
  const int before = manager->ActivationCount();
  PlayFor(5);
  const double closedAt = eng::Time::time();
  SetDoors(false);
  PlayFor(40);
  EXPECT_EQ(manager->ActivationCount(), before) << "someone was called in while the doors were shut";
  EXPECT_FALSE(level->leftDoor->IsOpen());
  const double openedAt = eng::Time::time();
  SetDoors(true);
  const std::vector<double> next = ActivationTimes(1, 30);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_NEAR(next[0] - first[0], 22.5 + (openedAt - closedAt), 3 * kFrame);
  EXPECT_EQ(insideDoor, 0);
}

// ---- the street ------------------------------------------------------------------------------

TEST_F(ShopLevel, TwoSpawnsInARowNeverShareATemplate) {
  PlayFor(90);
  ASSERT_GE(templateBySpawn.size(), 15u);
  std::set<std::string> kinds;
  int previous = -1;
  std::string last;
  for (auto& [number, name] : templateBySpawn) {
    if (number == previous + 1) {
      EXPECT_NE(name, last) << "spawns " << previous << " and " << number;
    }
    previous = number;
    last = name;
    kinds.insert(name);
  }
  EXPECT_GE(kinds.size(), 5u);
  EXPECT_LE(manager->passiveCustomers.size() + manager->customers.size(), size_t(manager->maxCustomerCount));
  EXPECT_EQ(insideSolid, 0);
}

// The shop's shelves are empty at the first launch: every shopper walks in, finds nothing,
// stops counting as a customer at once and walks out again, never queueing at the checkout.
// Its order record goes back to the pool once; the passers-by's template records never do.
TEST_F(ShopLevel, ShoppersWhoFindNothingLeaveWithoutQueueingAtTheCheckout) {
  const auto pool = manager->customerMarketOrderDatas;
  ASSERT_GE(pool.size(), 5u);
  game::CharacterLine* checkout = level->cashierSpots.front()->Line();
  ASSERT_NE(checkout, nullptr);
  std::map<std::string, double> cameIn;  // shoppers and when they stepped inside
  std::vector<eng::Ref<game::Customer>> shoppers;
  int queuedAtCheckout = 0;
  Play(
      [&] {
        for (auto& c : manager->customers) {
          if (!c) continue;
          if (std::none_of(shoppers.begin(), shoppers.end(), [&](auto& r) { return r == c; })) shoppers.push_back(c);
          EXPECT_TRUE(c->OrderFromPool());
          if (c->transform()->position().x < people::kFrontX - 0.5f) cameIn.emplace(c->gameObject()->name(), eng::Time::time());
        }
        queuedAtCheckout += !checkout->charactersAssignedToLine.empty();
        return manager->ActivationCount() >= 4 && manager->customers.empty();
      },
      120);
  EXPECT_EQ(queuedAtCheckout, 0);
  EXPECT_GE(manager->ActivationCount(), 4);
  EXPECT_EQ(cameIn.size(), shoppers.size()) << "a shopper never came in";
  for (auto& s : shoppers)
    if (s) {
      EXPECT_FALSE(s->OrderFromPool());
      EXPECT_TRUE(s->GetBehaviourManager()->IsBehaviourActive("LeaveFromBuildingBehaviour")) << s->gameObject()->name();
      EXPECT_FALSE(s->GetBehaviourManager()->IsBehaviourActive("InteractWithShelfLineBehaviour"));
    }
  // Gone from the street too, and passers-by have come and gone meanwhile.
  ASSERT_TRUE(Play([&] { return std::none_of(shoppers.begin(), shoppers.end(), [](auto& r) { return bool(r); }); }, 60));
  PlayFor(30);
  ASSERT_EQ(manager->customerMarketOrderDatas.size(), pool.size());
  for (auto& r : pool) EXPECT_EQ(PoolCount(manager->customerMarketOrderDatas, r.Get()), 1) << r->ID;
  for (auto& r : manager->customerMarketOrderDatas) EXPECT_TRUE(r->ProductDatas.empty()) << r->ID;
  EXPECT_EQ(insideSolid, 0);
  EXPECT_EQ(insideDoor, 0);
}

// With no record left in its pool a customer is sent away rather than shop on the record its
// template shares with every passer-by.
TEST_F(ShopLevel, AnEmptyPoolSendsTheCustomerAway) {
  eng::LogCapture log;
  manager->customerMarketOrderDatas.clear();
  ASSERT_EQ(ActivationTimes(1, 30).size(), 1u);
  EXPECT_TRUE(log.Contains("Missing order data! Add more data to fix this problem.")) << log.Joined();
  EXPECT_TRUE(manager->customers.empty());
  game::Customer* away = nullptr;
  for (auto& c : manager->passiveCustomers)
    if (c) {
      EXPECT_FALSE(c->GetBehaviourManager()->IsBehaviourActive("InteractWithShelfLineBehaviour"));
    }
  for (auto* c : world->FindObjectsOfType<game::Customer>())
    if (c->GetBehaviourManager()->IsBehaviourActive("LeaveFromBuildingBehaviour") &&
        std::none_of(manager->passiveCustomers.begin(), manager->passiveCustomers.end(),
                     [&](auto& r) { return r.Get() == c; }))
      away = c;
  ASSERT_NE(away, nullptr) << "nobody was sent away";
  EXPECT_FALSE(away->OrderFromPool());
  ASSERT_NE(away->Order(), nullptr);
  EXPECT_TRUE(away->Order()->ProductDatas.empty());
}

// ---- sharing the floor --------------------------------------------------------------------------

// The player stands on the point inside the door every shopper walks to: they come in round
// him, and nobody is ever inside him or stuck at the door.
TEST_F(ShopLevel, CustomersWalkRoundThePlayerInTheirWay) {
  // Where the player stands (walkers may move the entrance point itself onto free floor).
  const Vec3 stand = PositionOf("Store/Entrance/StoreEnterPoint");
  player->transform()->SetPosition(stand);
  Step();
  std::vector<eng::Ref<game::Customer>> shoppers;
  Play(
      [&] {
        for (auto& c : manager->customers)
          if (c && std::none_of(shoppers.begin(), shoppers.end(), [&](auto& r) { return r == c; }))
            shoppers.push_back(c);
        return false;
      },
      100);
  EXPECT_GE(shoppers.size(), 4u);
  EXPECT_LT(people::Horizontal(player->transform()->position(), stand), 0.3f) << "the crowd moved the player";
  // Each has been in and is on its way out (or gone), the last maybe still walking in.
  int stuck = 0;
  for (size_t i = 0; i + 1 < shoppers.size(); ++i)
    stuck += shoppers[i] && shoppers[i]->GetBehaviourManager()->IsBehaviourActive("InteractWithShelfLineBehaviour");
  EXPECT_EQ(stuck, 0) << Describe();
  EXPECT_EQ(insidePlayer, 0);
  EXPECT_EQ(insideSolid, 0);
}

// Every place of the shop's lines (the checkout's and each shelf spot's) lies on the shop floor,
// on the mesh, clear of anything solid and reachable from the street, so a customer can always
// get to its place.
TEST_F(ShopLevel, EveryLinePlaceIsOnTheShopFloorAndReachable) {
  std::vector<game::CharacterLine*> lines;
  for (auto* line : world->FindObjectsOfType<game::CharacterLine>())
    if (line->gameObject()->Path().rfind("Store/", 0) == 0 && line->gameObject()->name() != "ServiceLine")
      lines.push_back(line);
  ASSERT_GE(lines.size(), 3u) << "the checkout line and two shelf lines";
  const Vec3 street = PositionOf("CustomersManager/RightSpawnPoint");
  for (auto* line : lines) {
    ASSERT_FALSE(line->linePoints.empty()) << line->gameObject()->Path();
    for (size_t i = 0; i < line->linePoints.size(); ++i) {
      SCOPED_TRACE(line->gameObject()->Path() + " place " + std::to_string(i));
      const Vec3 p = line->linePoints[i]->position();
      EXPECT_LT(p.x, people::kFrontX - people::kBodyRadius);
      EXPECT_GT(p.x, -2.65f + people::kBodyRadius);
      EXPECT_LT(std::fabs(p.z), 4.9f - people::kBodyRadius);
      EXPECT_EQ(people::SolidAt(p), nullptr);
      eng::NavMeshHit hit;
      ASSERT_TRUE(eng::NavMesh::SamplePosition(p, &hit, 0.3f));
      eng::NavMeshPath path;
      eng::NavMesh::CalculatePath(street, hit.position, eng::NavMesh::AllAreas, &path);
      EXPECT_EQ(path.status, eng::NavMeshPathStatus::PathComplete);
    }
  }
}

// ---- the dump ----------------------------------------------------------------------------------

TEST_F(ShopLevel, TheDumpListsTheActiveCustomers) {
  ASSERT_EQ(ActivationTimes(1, 30).size(), 1u);
  Step();
  eng::Json j;
  game::DumpCustomers(j);
  const eng::Json& d = j["customers"];
  EXPECT_EQ(d["passive"], int(manager->passiveCustomers.size()));
  EXPECT_EQ(d["active"], 1);
  ASSERT_EQ(d["list"].size(), 1u);
  const eng::Json& e = d["list"][0];
  game::Customer* c = manager->customers.front().Get();
  EXPECT_EQ(e["name"], c->gameObject()->name());
  EXPECT_EQ(e["orderType"], "Market");
  EXPECT_EQ(e["basket"], eng::Json::array());
  EXPECT_EQ(e["behaviours"], eng::Json::array({"InteractWithShelfLineBehaviour", "MoveToTargetPointBehaviour"}));
  EXPECT_FLOAT_EQ(e["position"][0].get<float>(), c->transform()->position().x);
  EXPECT_FLOAT_EQ(e["position"][2].get<float>(), c->transform()->position().z);
}

}  // namespace
