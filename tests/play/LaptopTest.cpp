// The laptop in the real shop, headless: its window and pages, the cart and buying, the orders
// and their countdown in wall-clock time, the van and the boxes at the kerb, speeding a delivery
// up, and what a restart or a kill does to an order.
#include <algorithm>
#include <cmath>

#include "LaptopSupport.h"
#include "engine/data/Content.h"
#include "engine/data/SqlitePrefStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Extensions.h"
#include "game/core/Money.h"
#include "game/interaction/PlayerInterarctionManager.h"
#include "game/laptop/CargoCar.h"
#include "game/services/RewardedAds.h"
#include "game/ui/UIManager.h"

namespace {

using laptop::AddButton;
using laptop::kBuy;
using laptop::kClear;
using laptop::kExit;

bool Listed(const eng::Json& ui, const std::string& path) {
  for (auto& w : ui)
    if (w["path"] == path) return true;
  return false;
}

TEST_F(ShopPlay, UsingTheLaptopOpensItsWindowOnTheGoodsPageAndFreezesThePlayer) {
  Start(ShopOptions());
  eng::GameObject* bubbles = game::UIManager::Instance()->MessageBubbleInfoLabelsScrollViewObject.Get();
  ASSERT_NE(bubbles, nullptr);
  UseLaptop();
  EXPECT_FALSE(player->IsCanMove());
  EXPECT_EQ(window->ShownPage(), 0);
  EXPECT_TRUE(window->groceryButton->IsPressed());
  EXPECT_FALSE(window->furnitureButton->IsPressed());
  EXPECT_FALSE(bubbles->activeSelf());
  auto* aim = player->GetComponentInChildren<game::PlayerInterarctionManager>(true);
  EXPECT_EQ(aim->LastTargetedInteractableObject(), nullptr) << "nothing is aimed at while the laptop is open";

  // It slides up and the background fades in over half a second.
  eng::Transform* group = window->groupRectTransform->transform();
  EXPECT_LT(group->localPosition().y, -100.f);
  session->RunSeconds(0.6);
  EXPECT_NEAR(group->localPosition().y, 0.f, 1e-3f);
  EXPECT_NEAR(window->backgroundImage->color.a, 0.72f, 1e-3f);

  // What a press reaches: the close button, the categories, the goods one can add; not the
  // locked offers, nor the cart's buttons while it is empty, nor anything of the HUD beneath.
  eng::Json ui = eng::App::DumpState(game::MakeAppHooks())["ui"];
  EXPECT_TRUE(Listed(ui, kExit)) << ui.dump();
  for (const char* cat : {"GoodsButton", "FurnitureButton", "DecorButton", "UpgradesButton", "BankButton"})
    EXPECT_TRUE(Listed(ui, laptop::kCategories + "/" + cat)) << cat;
  EXPECT_TRUE(Listed(ui, AddButton("paper_everyday")));
  EXPECT_TRUE(Listed(ui, AddButton("soap_meadow")));
  EXPECT_FALSE(Listed(ui, AddButton("paper_soft_touch")));
  EXPECT_FALSE(Listed(ui, kBuy));
  EXPECT_FALSE(Listed(ui, kClear));

  // Another category: its page alone, its button pressed.
  ASSERT_TRUE(Press(laptop::kCategories + "/FurnitureButton"));
  EXPECT_EQ(window->ShownPage(), 1);
  EXPECT_TRUE(window->furniturePanel->activeSelf());
  EXPECT_FALSE(window->groceryPanel->activeSelf());
  EXPECT_TRUE(window->furnitureButton->IsPressed());
  EXPECT_FALSE(window->groceryButton->IsPressed());

  // Closed: the player moves again; opened again: the goods page, not the last one seen.
  ASSERT_TRUE(Press(kExit));
  EXPECT_FALSE(window->IsOpen());
  EXPECT_TRUE(player->IsCanMove());
  EXPECT_TRUE(bubbles->activeSelf());
  UseLaptop();
  EXPECT_EQ(window->ShownPage(), 0);
  // Escape closes it too.
  Tap(eng::input::Key::Escape);
  EXPECT_FALSE(window->IsOpen());
  EXPECT_TRUE(player->IsCanMove());
}

// The cart's total in cents, its lines, and the buy button against the money.
TEST_F(ShopPlay, TheCartAddsUpPacksAndOnlyWhatTheMoneyCoversCanBeBought) {
  Start(ShopOptions());
  UseLaptop();
  game::ProductData* rolls = Product("paper_everyday");
  game::ProductData* soap = Product("soap_meadow");
  ASSERT_TRUE(rolls && soap);
  const int64_t rollPack = rolls->PackPriceCents(), soapPack = soap->PackPriceCents();
  ASSERT_EQ(rollPack, 1200) << "a box of twelve rolls at 1.00";
  ASSERT_EQ(soapPack, 600) << "a box of four bottles at 1.50";
  struct Case {
    const char* what;
    float money;
    std::vector<std::string> adds;
    int64_t total;
    bool canBuy;
  } cases[] = {
      {"empty", 500, {}, 0, false},
      {"three of one", 500, {"paper_everyday", "paper_everyday", "paper_everyday"}, 3 * rollPack, true},
      {"mixed", 500, {"paper_everyday", "soap_meadow", "paper_everyday"}, 2 * rollPack + soapPack, true},
      {"exactly the money", 42.f, {"paper_everyday", "soap_meadow", "paper_everyday", "paper_everyday"},
       3 * rollPack + soapPack, true},
      {"a cent short", 41.99f, {"paper_everyday", "soap_meadow", "paper_everyday", "paper_everyday"},
       3 * rollPack + soapPack, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    game::DataManager::SetCurrency(c.money);
    Press(kClear);  // refused while the cart is empty; that is fine
    for (auto& id : c.adds) ASSERT_TRUE(Press(AddButton(id))) << id;
    game::LaptopProductShopUIManager* shop = Shop();
    EXPECT_EQ(shop->GetCartTotalCents(), c.total);
    EXPECT_EQ(int(shop->ProductDatasOnCart().size()), int(c.adds.size()));
    EXPECT_EQ(shop->cartTotalPriceText->text, "$" + game::LargeFloatToString(game::money::FromCents(c.total)));
    EXPECT_EQ(Interactable(kBuy), c.canBuy);
    const bool red = shop->cartTotalPriceText->color.g < 0.5f;
    EXPECT_EQ(red, !c.canBuy && !c.adds.empty());
    EXPECT_EQ(shop->cartEmptyInfo->activeSelf(), c.adds.empty());
    // One line per product, with its count and its packs' price.
    for (auto* record : {rolls, soap}) {
      const int n = int(std::count(c.adds.begin(), c.adds.end(), record->ID));
      game::LaptopCartItemUIElement* line = nullptr;
      for (auto& l : shop->CartLines())
        if (l && l->GetProductData() == record) line = l.Get();
      ASSERT_EQ(line != nullptr, n > 0) << record->ID;
      if (!line) continue;
      EXPECT_EQ(line->countText->text, "x" + std::to_string(n));
      EXPECT_EQ(line->priceText->text, "$" + game::LargeFloatToString(game::money::FromCents(record->PackPriceCents() * n)));
    }
    const float before = game::DataManager::Currency();
    Press(kBuy);
    if (c.canBuy) {
      EXPECT_EQ(game::money::ToCents(game::DataManager::Currency()), game::money::ToCents(before) - c.total);
      EXPECT_TRUE(shop->ProductDatasOnCart().empty());
    } else {
      EXPECT_FLOAT_EQ(game::DataManager::Currency(), before);
    }
  }
  EXPECT_EQ(game::LaptopOrderManager::OrderNo(), 3) << "one order per purchase";
  // Money spent exactly: 500 - 36 - 30 and then the 42 that were there.
  EXPECT_FLOAT_EQ(game::DataManager::Currency(), 41.99f);
}

// The money and the order land in the same frame's commit: a second connection to the saved game
// sees neither before that frame and both after it.
TEST_F(ShopPlay, BuyingTakesTheTotalAndSavesTheOrderInTheSameCommit) {
  Start(ShopOptions());
  UseLaptop();
  ASSERT_TRUE(Press(AddButton("paper_everyday")));
  ASSERT_TRUE(Press(AddButton("soap_meadow")));
  ASSERT_TRUE(Press(AddButton("paper_everyday")));
  const float before = game::DataManager::Currency();
  {
    eng::data::SqlitePrefStore committed((dataDir / "prefs.db").string());
    EXPECT_EQ(committed.GetString("OrdersSave", ""), "");
    EXPECT_FLOAT_EQ(committed.GetFloat("Currency", 500), before);
  }
  ASSERT_TRUE(Press(kBuy));
  eng::data::SqlitePrefStore other((dataDir / "prefs.db").string());
  EXPECT_FLOAT_EQ(other.GetFloat("Currency", 500), before - 30.f);
  EXPECT_EQ(other.GetInt("OrderNo", 0), 1);
  eng::Json saved = eng::Json::parse(other.GetString("OrdersSave", "{}"));
  ASSERT_EQ(saved["Orders"].size(), 1u);
  EXPECT_EQ(saved["Orders"][0]["ID"], "Order_0");
  std::vector<int> numbers;
  for (auto& p : saved["Orders"][0]["ProductDatas"]) numbers.push_back(p["instanceID"].get<int>());
  const int rolls = game::GlobalCatalogManager::CatalogNumber(*Product("paper_everyday"));
  const int soap = game::GlobalCatalogManager::CatalogNumber(*Product("soap_meadow"));
  EXPECT_EQ(numbers, (std::vector<int>{rolls, soap, rolls}));
  // Due the first order's wait (10 s) after the wall clock of the purchase (whole seconds saved).
  auto due = game::ParseOrderTime(saved["Orders"][0]["CompleteTimeString"].get<std::string>());
  ASSERT_TRUE(due);
  const double wait = std::chrono::duration<double>(*due - clock->UtcNow()).count();
  EXPECT_GT(wait, 8.9);
  EXPECT_LE(wait, 10.0);
}

// A child buys a box of rolls on the laptop again and again, through the window's buttons, and
// says after each purchase's frame that it is done; it is killed at some moment after a number of
// them. Whatever frame it reached, the saved money and the saved orders agree to the cent.
TEST_F(ShopPlay, AKillNeverLeavesMoneyTakenWithoutItsOrderOrAnOrderNotPaidFor) {
  const int64_t start = 100000 * 100;
  for (int round = 0; round < 3; ++round) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    const int waitFor = 3 + 4 * round;
    ASSERT_TRUE(laptop::KillAfter(waitFor, [&](const std::function<void()>& step) {
      auto o = ShopOptions();
      o.sets.push_back({"Currency", "100000"});
      eng::AppSession s;
      if (!laptop::StartQuiet(s, o)) ::_exit(3);
      for (int i = 0; i < 600 && !InGameplay(); ++i) s.Frame();
      eng::GameObject* laptopObject = s.GetWorld().Find("Store/LaptopCorner/LaptopDesk/Laptop");
      if (!laptopObject) ::_exit(4);
      laptopObject->GetComponent<game::Laptop>()->Interacted(game::Player::Current());
      s.Frame();
      for (int i = 0; i < 100000; ++i) {
        eng::App::Input()->QueueWidgetPress(AddButton("paper_everyday"));
        s.Frame();
        eng::App::Input()->QueueWidgetPress(kBuy);
        s.Frame();
        step();
      }
    })) << "round " << round;

    eng::data::SqlitePrefStore store((dataDir / "prefs.db").string());
    const int bought = store.GetInt("OrderNo", 0);
    const int64_t money = game::money::ToCents(store.GetFloat("Currency", 0));
    EXPECT_GE(bought, waitFor);
    EXPECT_EQ(money + int64_t(bought) * 1200, start) << "round " << round << ", " << bought << " orders";
    eng::Json saved = eng::Json::parse(store.GetString("OrdersSave", "{}"), nullptr, false);
    ASSERT_TRUE(saved.is_object()) << "round " << round;
    EXPECT_EQ(int(saved["Orders"].size()), bought) << "round " << round;
    for (auto& order : saved["Orders"]) EXPECT_EQ(order["ProductDatas"].size(), 1u);
  }
}

// The countdown runs with the window closed; the van comes in the last five seconds; at the due
// time the boxes appear one by one, half a second apart, around the delivery point.
TEST_F(ShopPlay, AnOrderArrivesWhenTheWallClockPassesItsDueTimeWithTheWindowClosed) {
  Start(ShopOptions());
  UseLaptop();
  ASSERT_TRUE(Buy({"paper_everyday", "soap_meadow", "paper_everyday"}));
  ASSERT_EQ(orders->Orders().size(), 1u);
  const game::WallTime due = orders->Orders()[0].CompleteTime;
  ASSERT_TRUE(Press(kExit));
  auto* car = Find("Street/Delivery/CargoCar")->GetComponent<game::CargoCar>();
  ASSERT_NE(car, nullptr);
  EXPECT_STREQ(car->Stage(), "waiting");
  game::LaptopOrderUIElement* element = window->orderPage->ElementFor("Order_0");
  ASSERT_NE(element, nullptr);
  EXPECT_FALSE(window->orderPage->IsDocked()) << "the list went back to the HUD";

  // The van is called no sooner than five seconds before the order is due.
  ASSERT_TRUE(PlayUntil([&] { return car->Rounds() > 0; }, 15));
  const double lead = std::chrono::duration<double>(due - clock->UtcNow()).count();
  EXPECT_LE(lead, 5.0 + 1.0 / 60);
  EXPECT_GT(lead, 3.9);
  EXPECT_EQ(element->timerText->text, game::LaptopOrderUIElement::TimerString(lead + 1.0 / 120));
  EXPECT_TRUE(PacksAbout().empty());

  // Due: three boxes, 0.5 s apart, around the delivery point; the order is gone from the list and
  // the save once the last is out.
  ASSERT_TRUE(PlayUntil([&] { return !PacksAbout().empty(); }, 6));
  EXPECT_GE(clock->UtcNow(), due);
  std::vector<double> at{eng::Time::time()};
  ASSERT_TRUE(PlayUntil([&] {
    if (PacksAbout().size() > at.size()) at.push_back(eng::Time::time());
    return at.size() == 3;
  }, 3));
  EXPECT_NEAR(at[1] - at[0], 0.5, 1.5 / 60);
  EXPECT_NEAR(at[2] - at[1], 0.5, 1.5 / 60);
  const eng::Vec3 point = Find("Street/Delivery/PackageSpawnPoint")->transform()->position();
  std::vector<std::string> names;
  for (eng::GameObject* pack : PacksAbout()) names.push_back(pack->name());
  EXPECT_EQ(names, (std::vector<std::string>{"PackEverydayRoll", "PackMeadowSoap", "PackEverydayRoll"}));
  Frame();
  EXPECT_TRUE(orders->Orders().empty());
  EXPECT_TRUE(orders->Delivering().empty());
  EXPECT_TRUE(SavedOrders()["Orders"].empty());
  EXPECT_EQ(window->orderPage->ElementFor("Order_0"), nullptr);
  (void)point;
  EXPECT_TRUE(PlayUntil([&] { return std::string(car->Stage()) == "parked"; }, 5));
}

// The due time is wall-clock time: an order due while the game was closed arrives at once when it
// starts, before its element would be made.
TEST_F(ShopPlay, AnOrderDueWhileTheGameWasClosedArrivesAtTheNextStart) {
  Start(ShopOptions());
  UseLaptop();
  ASSERT_TRUE(Buy({"paper_everyday", "paper_everyday"}));
  const game::WallTime due = orders->Orders()[0].CompleteTime;
  const game::WallTime closedAt = clock->UtcNow();
  ASSERT_EQ(Finish(), 0);

  // An hour later.
  Start(ShopOptions(), closedAt + std::chrono::hours(1));
  ASSERT_GT(clock->UtcNow(), due);
  EXPECT_EQ(window->orderPage->ElementFor("Order_0"), nullptr);
  EXPECT_TRUE(orders->Orders().empty());
  ASSERT_TRUE(PlayUntil([&] { return PacksAbout().size() == 2; }, 3));
  Frame();
  EXPECT_TRUE(orders->Delivering().empty());
  EXPECT_TRUE(SavedOrders()["Orders"].empty());
  EXPECT_EQ(game::LaptopOrderManager::OrderNo(), 1);
}

// The saved list is read whole before the overdue orders are delivered: every frame from the
// start the committed save still holds the order that is not due yet.
TEST_F(ShopPlay, AStartWithAnOverdueOrderNeverSavesAListWithoutTheOthers) {
  auto o = ShopOptions();
  const int rolls = eng::data::StableId("ProductData/paper_everyday");
  eng::Json doc = {{"Orders",
                    {{{"ID", "Order_0"}, {"CompleteTimeString", "06/14/2025 11:00:00"},
                      {"ProductDatas", {{{"instanceID", rolls}}}}, {"FurnitureDatas", eng::Json::array()}},
                     {{"ID", "Order_1"}, {"CompleteTimeString", "06/14/2025 13:00:00"},
                      {"ProductDatas", {{{"instanceID", rolls}}, {{"instanceID", rolls}}}},
                      {"FurnitureDatas", eng::Json::array()}}}}};
  o.sets.push_back({"OrdersSave", doc.dump()});
  o.sets.push_back({"OrderNo", "2"});
  clock = std::make_shared<laptop::PlayClock>(laptop::Noon());
  Boot(o);
  eng::Time::SetClock(clock);
  int frames = 0;
  while (frames++ < 400) {
    session->Frame();
    eng::data::SqlitePrefStore committed((dataDir / "prefs.db").string());
    eng::Json saved = eng::Json::parse(committed.GetString("OrdersSave", "{}"), nullptr, false);
    bool hasOne = false;
    for (auto& order : saved["Orders"]) hasOne = hasOne || order["ID"] == "Order_1";
    ASSERT_TRUE(hasOne) << "frame " << frames << ": " << saved.dump();
    if (InGameplay() && game::LaptopOrderManager::Instance() && game::LaptopOrderManager::Instance()->Delivering().empty() &&
        eng::Time::time() > 2)
      break;
  }
  game::LaptopOrderManager* m = game::LaptopOrderManager::Instance();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->Orders().size(), 1u);
  EXPECT_EQ(m->Orders()[0].ID, "Order_1");
}

// A saved order naming a record the catalog does not have: that entry is skipped and said, the
// rest of the order still comes, and nothing breaks.
TEST_F(ShopPlay, ASavedOrderNamingAnUnknownRecordSkipsItAndKeepsTheRest) {
  auto o = ShopOptions();
  const int rolls = eng::data::StableId("ProductData/paper_everyday");
  eng::Json doc = {{"Orders",
                    {{{"ID", "Order_0"}, {"CompleteTimeString", "06/14/2025 11:00:00"},
                      {"ProductDatas", {{{"instanceID", 424242}}, {{"instanceID", rolls}}}},
                      {"FurnitureDatas", {{{"instanceID", 99}}}}}}}};
  o.sets.push_back({"OrdersSave", doc.dump()});
  Start(o);
  EXPECT_TRUE(log().Contains("no record has the number 424242"));
  EXPECT_TRUE(log().Contains("no record has the number 99"));
  ASSERT_TRUE(PlayUntil([&] { return PacksAbout().size() == 1; }, 2));
  EXPECT_EQ(PacksAbout()[0]->name(), "PackEverydayRoll");
}

// Energy finishes the wait: the button follows the energy at once, a press takes five and the
// boxes come at once; a second press in the same frame takes nothing more.
TEST_F(ShopPlay, EnergyFinishesTheWaitOnceAndOnlyWhenThereIsEnough) {
  auto o = ShopOptions();
  o.sets.push_back({"EnergyCurrency", "4"});
  Start(o);
  UseLaptop();
  ASSERT_TRUE(Buy({"paper_everyday"}));
  game::LaptopOrderUIElement* element = window->orderPage->ElementFor("Order_0");
  ASSERT_NE(element, nullptr);
  const std::string rush = OrderElement("Order_0") + "/EnergyButton";
  EXPECT_FALSE(Interactable(rush));
  EXPECT_LT(element->energyText->color.g, 0.5f) << "red while there is not enough";
  EXPECT_FALSE(Press(rush));
  EXPECT_EQ(game::DataManager::EnergyCurrency(), 4);
  game::DataManager::SetEnergyCurrency(12);
  EXPECT_TRUE(Interactable(rush));
  EXPECT_GT(element->energyText->color.g, 0.9f);

  eng::App::Input()->QueueWidgetPress(rush);
  eng::App::Input()->QueueWidgetPress(rush);
  Frame();
  EXPECT_EQ(game::DataManager::EnergyCurrency(), 7) << "one speed-up, paid once";
  EXPECT_TRUE(orders->Orders().empty());
  ASSERT_TRUE(PlayUntil([&] { return !PacksAbout().empty(); }, 1));
  session->RunSeconds(1);
  EXPECT_EQ(PacksAbout().size(), 1u);
}

// Without an advertising layer the watch-an-ad offer is not there. With one: a failed or skipped
// advertisement leaves the order waiting, one that ran to the end delivers it, and an answer that
// comes after the order was delivered does nothing.
TEST_F(ShopPlay, TheAdvertisementSpeedUpFollowsTheAdvertisingLayer) {
  Start(ShopOptions());
  UseLaptop();
  ASSERT_TRUE(Buy({"paper_everyday"}));
  EXPECT_FALSE(Find(OrderElement("Order_0") + "/AdButton")->activeSelf());

  std::vector<std::function<void(bool)>> answers;
  auto& ads = game::RewardedAds::Get();
  ads.isAdsActive = [] { return true; };
  ads.showRewarded = [&](const std::string& placement, std::function<void(bool)> done) {
    EXPECT_EQ(placement, "OrderSpeedUp");
    answers.push_back(std::move(done));
  };
  ASSERT_TRUE(Buy({"soap_meadow"}));
  const std::string ad = OrderElement("Order_1") + "/AdButton";
  ASSERT_TRUE(Find(ad)->activeSelf());
  ASSERT_TRUE(Press(ad));
  ASSERT_EQ(answers.size(), 1u);
  answers[0](false);
  Frame();
  EXPECT_EQ(orders->Orders().size(), 2u);
  ASSERT_TRUE(Press(ad));
  ASSERT_EQ(answers.size(), 2u);
  answers[1](true);
  Frame();
  ASSERT_EQ(orders->Orders().size(), 1u);
  EXPECT_EQ(orders->Orders()[0].ID, "Order_0");
  // A late answer for the order already on its way.
  answers[0](true);
  session->RunSeconds(1);
  EXPECT_EQ(PacksAbout().size(), 1u);
  EXPECT_EQ(orders->Orders().size(), 1u);
}

TEST_F(ShopPlay, TheDumpListsThePendingOrders) {
  Start(ShopOptions());
  UseLaptop();
  ASSERT_TRUE(Buy({"paper_everyday", "soap_meadow"}));
  ASSERT_TRUE(Buy({"soap_meadow"}));
  eng::Json dumped = eng::App::DumpState(game::MakeAppHooks())["orders"];
  ASSERT_TRUE(dumped.is_array());
  ASSERT_EQ(dumped.size(), 2u) << dumped.dump();
  EXPECT_EQ(dumped[0]["id"], "Order_0");
  EXPECT_EQ(dumped[0]["items"], (eng::Json{"paper_everyday", "soap_meadow"}));
  EXPECT_GT(dumped[0]["due"].get<double>(), 8.9);
  EXPECT_LE(dumped[0]["due"].get<double>(), 10.0);
  EXPECT_EQ(dumped[1]["id"], "Order_1");
  EXPECT_GT(dumped[1]["due"].get<double>(), 18.9);
  EXPECT_EQ(dumped[1]["items"], (eng::Json{"soap_meadow"}));
  for (auto& order : dumped) EXPECT_EQ(order.size(), 3u) << "exactly id, due and items";
}

}  // namespace

// While the guided first game runs each offer goes into the cart once: its add button gives way
// after a click, and opening the goods page again brings it back (with an empty cart). A locked
// offer says what unlocks it and offers no add button.
TEST_F(ShopPlay, DuringTheGuidedFirstGameEachOfferGoesIntoTheCartOnce) {
  Start(ShopOptions(false));
  UseLaptop();
  ASSERT_TRUE(Press(AddButton("paper_everyday")));
  EXPECT_FALSE(Interactable(AddButton("paper_everyday")));
  EXPECT_TRUE(Interactable(AddButton("soap_meadow")));
  Press(AddButton("paper_everyday"));
  EXPECT_EQ(Shop()->ProductDatasOnCart().size(), 1u) << "a second click adds nothing";
  ASSERT_TRUE(Press(laptop::kCategories + "/GoodsButton"));
  EXPECT_TRUE(Interactable(AddButton("paper_everyday")));
  EXPECT_TRUE(Shop()->ProductDatasOnCart().empty());

  game::LaptopProductShopUIElement* locked = nullptr;
  for (auto& offer : Shop()->UIElements())
    if (offer && offer->Data() && offer->Data()->ID == "paper_soft_touch") locked = offer.Get();
  ASSERT_NE(locked, nullptr);
  EXPECT_TRUE(locked->requirementsPanel->activeSelf());
  EXPECT_FALSE(locked->defaultPanel->activeSelf());
  EXPECT_EQ(locked->requirementLevelText->text, "Unlock Soft Touch Paper");
}
