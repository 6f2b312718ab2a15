// The shop with stocked shelves (set through the shelves' saved contents, as a restart finds
// them) and the tutorial behind the player: shoppers come in at the shop's pace, queue at the
// shelf spots, take one or two products per shelf into their baskets, visit at most one more
// shelf and stand in the checkout line with what they took; the shelves keep the rest. A cashier
// worker at the desk keeps a busy shop moving.
#include <algorithm>
#include <map>

#include "CheckoutSupport.h"
#include "ShelfStocking.h"
#include "game/customers/CustomersDump.h"
#include "game/store/MarketShelfSpot.h"

namespace {

using Counts = std::map<std::string, int>;

Counts Count(const std::vector<std::string>& ids) {
  Counts c;
  for (auto& id : ids) ++c[id];
  return c;
}

// What one shopper did, seen frame by frame.
struct Trip {
  bool cameIn = false;
  bool queuedAtShelf = false;
  bool atShelf = false;
  size_t basketAtVisit = 0;              // what the basket held as the visit began
  std::vector<size_t> takenPerVisit;     // products each shelf visit put into the basket
  bool reachedCheckoutLine = false;
};

class StockedShop : public CheckoutLevel {
 protected:
  // Two kinds of rolls and two of soap, shelf by shelf.
  void AdjustShop(eng::AppOptions& o) override {
    const int stocked = stocking::StockTheShop(o, stocking::FirstLaunchShelves(o), {"paper_everyday", "paper_soft_touch"},
                                               {"soap_meadow", "soap_citrus_foam"});
    ASSERT_GE(stocked, 2) << "rolls and soap on the shelves";
  }
  void SetUp() override {
    CheckoutLevel::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_GE(level->marketShelfSpot.size(), 2u);
    checkout = spot->Line();
    ASSERT_NE(checkout, nullptr);
  }

  // What the shelf spots' shelves hold.
  Counts OnShelves() const {
    std::vector<std::string> ids;
    for (auto& s : level->marketShelfSpot)
      for (auto& shelf : s->shelves)
        for (auto* p : shelf->Products()) ids.push_back(p->ID());
    return Count(ids);
  }
  static std::vector<std::string> BasketOf(game::Customer* c) {
    std::vector<std::string> ids;
    if (auto* b = c->BasketShelf())
      for (auto* p : b->Products()) ids.push_back(p->ID());
    return ids;
  }
  static std::vector<std::string> OrderOf(game::Customer* c) {
    std::vector<std::string> ids;
    if (auto* o = c->Order())
      for (auto& r : o->ProductDatas) ids.push_back(r->ID);
    return ids;
  }

  // One watched frame, and each active customer's trip brought up to date.
  void Note() {
    for (auto& ref : manager->customers) {
      game::Customer* c = ref.Get();
      if (!c) continue;
      Trip& t = trips[c->gameObject()->name()];
      game::BehaviourManager* b = c->GetBehaviourManager();
      t.cameIn |= c->transform()->position().x < people::kFrontX - 0.5f;
      for (auto& s : level->marketShelfSpot)
        t.queuedAtShelf |= game::CharacterLine::IndexIn(s->ShelfLine()->charactersJoinedToLine, c) >= 0;
      const bool at = b->IsBehaviourActive("InteractWithShelfBehaviour");
      const size_t held = BasketOf(c).size();
      if (at && !t.atShelf) t.basketAtVisit = held;
      if (!at && t.atShelf) t.takenPerVisit.push_back(held - t.basketAtVisit);
      t.atShelf = at;
      t.reachedCheckoutLine |= game::CharacterLine::IndexIn(checkout->charactersJoinedToLine, c) >= 0;
      closestToPlayer = std::min(closestToPlayer, people::Horizontal(c->transform()->position(), player->transform()->position()));
    }
  }
  template <class F>
  bool Watch(F done, double seconds) {
    return Play(
        [&] {
          Note();
          return done();
        },
        seconds);
  }
  // Watches `seconds` of play and gives the game time of each customer called in meanwhile.
  std::vector<double> ActivationTimesOver(double seconds) {
    std::vector<double> times;
    int activations = manager->ActivationCount();
    Watch(
        [&] {
          if (manager->ActivationCount() != activations) {
            activations = manager->ActivationCount();
            times.push_back(manager->LastActivationTime());
          }
          return false;
        },
        seconds);
    return times;
  }

  // A trip as a shopper's should be: in through the door, queued at a shelf spot, one or two
  // products at each of one or two shelves, then in the checkout line.
  static void ExpectAShoppersTrip(const Trip& t) {
    EXPECT_TRUE(t.cameIn);
    EXPECT_TRUE(t.queuedAtShelf);
    EXPECT_GE(t.takenPerVisit.size(), 1u);
    EXPECT_LE(t.takenPerVisit.size(), 2u);
    for (size_t n : t.takenPerVisit) {
      EXPECT_GE(n, 1u);
      EXPECT_LE(n, 2u);
    }
    EXPECT_TRUE(t.reachedCheckoutLine);
  }

  game::CharacterLine* checkout = nullptr;
  std::map<std::string, Trip> trips;
  float closestToPlayer = 1e9f;  // the nearest any shopper came to the player
};

// Ten minutes with nobody at the desk: as many shoppers as the shop allows come in, one shop
// interval apart, and stand in the checkout line holding what they took (each product's record
// in their order, and the dump's customers tell it); the shelves hold exactly the rest.
TEST_F(StockedShop, TenMinutesShoppersStandInTheCheckoutLineWithWhatTheyTook) {
  const Counts initial = OnShelves();
  ASSERT_EQ(initial.size(), 4u) << "two kinds of rolls and two of soap on the shelves";
  const std::vector<double> times = ActivationTimesOver(600);
  const int most = manager->MaxActiveCustomerCount();
  ASSERT_GE(most, 2);
  ASSERT_EQ(int(times.size()), most) << ::testing::PrintToString(times);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], manager->CustomerCallInterval(), 3.0 / 60);
  ASSERT_EQ(int(manager->customers.size()), most);

  Counts taken;
  std::vector<std::string> inLine;
  for (auto& ref : manager->customers) {
    game::Customer* c = ref.Get();
    ASSERT_NE(c, nullptr);
    SCOPED_TRACE(c->gameObject()->name());
    EXPECT_TRUE(StandsAtItsPlace(checkout, c)) << Describe();
    game::BehaviourManager* b = c->GetBehaviourManager();
    EXPECT_TRUE(b->IsBehaviourActive("InteractWithCashierLineBehaviour"));
    EXPECT_FALSE(b->IsBehaviourActive("InteractWithShelfLineBehaviour"));
    // The one at the counter has laid its goods on the tray (its order is set); the others
    // hold theirs in their baskets.
    const bool atCounter = c == desk->CurrentCustomer();
    const std::vector<std::string> held = atCounter ? OnTray() : BasketOf(c);
    if (atCounter) {
      EXPECT_TRUE(BasketOf(c).empty());
    }
    EXPECT_EQ(Count(held), Count(OrderOf(c)));
    const Trip& t = trips[c->gameObject()->name()];
    ExpectAShoppersTrip(t);
    size_t sum = 0;
    for (size_t n : t.takenPerVisit) sum += n;
    EXPECT_EQ(held.size(), sum);
    for (auto& id : held) ++taken[id];
  }
  ASSERT_NE(desk->CurrentCustomer(), nullptr);
  EXPECT_EQ(desk->CurrentCustomer(), checkout->charactersJoinedToLine.front().Get());
  Counts expected = initial;
  for (auto& [id, n] : taken) expected[id] -= n;
  std::erase_if(expected, [](auto& e) { return e.second == 0; });
  EXPECT_EQ(OnShelves(), expected);

  // The dump tells the same.
  eng::Json j;
  game::DumpCustomers(j);
  ASSERT_EQ(j["customers"]["active"], most);
  ASSERT_EQ(j["customers"]["list"].size(), size_t(most));
  for (auto& e : j["customers"]["list"]) {
    game::Customer* c = nullptr;
    for (auto& ref : manager->customers)
      if (ref && ref->gameObject()->name() == e["name"]) c = ref.Get();
    ASSERT_NE(c, nullptr) << e.dump();
    EXPECT_EQ(e["orderType"], "Market");
    EXPECT_EQ(e["basket"], eng::Json(BasketOf(c)));
    const auto& behaviours = e["behaviours"];
    EXPECT_NE(std::find(behaviours.begin(), behaviours.end(), "InteractWithCashierLineBehaviour"), behaviours.end());
  }
  EXPECT_EQ(insideSolid, 0);
  EXPECT_EQ(insideDoor, 0);
}

// A busy ten minutes: a cashier worker serves at the desk through the checkout's own sequence,
// the player stands on the shop floor where shoppers pass. Every shopper makes a shopper's trip,
// nobody is ever inside a solid, a door or the player, the line keeps moving, and no product is
// lost or made: what left the shelves is in a basket, on the tray or sold.
TEST_F(StockedShop, ABusyTenMinutesServedAtTheDeskKeepsEveryoneClearAndEveryProductCounted) {
  player->transform()->SetPosition({2.6f, 0, 0.4f});
  Step();
  const Counts initial = OnShelves();
  ASSERT_NE(HireCashierWorker(), nullptr);
  Counts sold;
  std::vector<std::string> servedNames;
  auto sub = desk->OnCheckoutCompleted.Subscribe([&](const game::CheckoutReceipt& r) {
    for (auto& id : r.productIds) ++sold[id];
    servedNames.push_back(r.customer);
  });
  const std::vector<double> times = ActivationTimesOver(600);

  // The desk keeps up, so customers are missing all along and come one interval apart; everyone
  // called in has been served but those still in the shop.
  const double interval = manager->CustomerCallInterval();
  ASSERT_GE(times.size(), size_t(600 / interval) - 1);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], interval, 3.0 / 60);
  EXPECT_EQ(servedNames.size() + manager->customers.size(), size_t(manager->ActivationCount())) << Describe();
  for (auto& name : servedNames) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(trips.count(name));
    ExpectAShoppersTrip(trips[name]);
  }
  Counts expected = initial;
  for (auto& [id, n] : sold) expected[id] -= n;
  for (auto& ref : manager->customers)
    if (ref)
      for (auto& id : BasketOf(ref.Get())) --expected[id];
  for (auto& id : OnTray()) --expected[id];
  std::erase_if(expected, [](auto& e) { return e.second == 0; });
  EXPECT_EQ(OnShelves(), expected);
  EXPECT_LT(people::Horizontal(player->transform()->position(), {2.6f, 0, 0.4f}), 0.3f) << "the crowd moved the player";
  EXPECT_LT(closestToPlayer, 1.f) << "the player stood out of the shoppers' way";
  EXPECT_EQ(insideSolid, 0);
  EXPECT_EQ(insideDoor, 0);
  EXPECT_EQ(insidePlayer, 0);
}

}  // namespace
