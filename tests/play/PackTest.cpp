// Packs in the real shop, headless: delivered packs in the pack save and back after a restart
// where they lay and with what they hold, a restart or a kill in the middle of a delivery, a pack
// carried to a shelf and stocked into it, the pack panel's notices, an emptied box dropped, and a
// toilet that comes in a crate, goes into a cabin and comes out again.
#include <set>

#include "LaptopSupport.h"
#include "engine/data/Content.h"
#include "engine/data/Prefab.h"
#include "engine/data/SqlitePrefStore.h"
#include "game/store/ProductsPackUIManager.h"
#include "game/store/ProductsPackVariants.h"

namespace {

using laptop::AddButton;
using laptop::kBuy;
const std::string kPutButton = "UIManager/GamePlay/InteractionHUD/HoldPanel/PackPanel/Buttons/PutButton";

eng::Json PackRecords(eng::data::PrefStore& store) {
  eng::Json doc = eng::Json::parse(store.GetString("ProductPacksSaveUtility", "{}"), nullptr, false);
  return doc.is_object() && doc.contains("SavedPacks") ? doc["SavedPacks"] : eng::Json::array();
}

// An order due an hour ago holding these products, as the save has it.
std::string OverdueOrder(const std::vector<std::string>& productIds) {
  eng::Json items = eng::Json::array();
  for (auto& id : productIds) items.push_back({{"instanceID", eng::data::StableId("ProductData/" + id)}});
  return eng::Json({{"Orders",
                     {{{"ID", "Order_0"}, {"CompleteTimeString", "06/14/2025 11:00:00"}, {"ProductDatas", items},
                       {"FurnitureDatas", eng::Json::array()}}}}})
      .dump();
}

class PackPlay : public ShopPlay {
 protected:
  // Every pack lying about with its record: the same ids both ways, counts as saved.
  void ExpectPacksMatchTheirRecords() {
    std::set<std::string> live, saved;
    for (eng::GameObject* go : PacksAbout()) {
      auto* pack = go->GetComponent<game::ProductsPack>();
      EXPECT_TRUE(live.insert(pack->Id).second) << "two packs share " << pack->Id;
      const game::PackSaveData* record = PackSave()->Find(pack->Id);
      ASSERT_NE(record, nullptr) << pack->Id;
      EXPECT_EQ(record->AmountOfProduct, pack->ProductCount()) << pack->Id;
    }
    for (auto& d : PackSave()->CurrentPacks) EXPECT_TRUE(saved.insert(d.Guid).second) << "two records of " << d.Guid;
    EXPECT_EQ(live, saved);
  }
};

TEST_F(PackPlay, DeliveredPacksAreSavedAndComeBackAfterARestartWhereTheyLay) {
  Start(ShopOptions());
  UseLaptop();
  ASSERT_TRUE(Buy({"paper_everyday", "soap_meadow"}));
  ASSERT_TRUE(Press(laptop::kExit));
  ASSERT_TRUE(PlayUntil([&] { return PacksAbout().size() == 2; }, 15));
  session->RunSeconds(3);  // they land
  ExpectPacksMatchTheirRecords();
  eng::Json dumped = eng::App::DumpState(game::MakeAppHooks())["packs"];
  ASSERT_EQ(dumped.size(), 2u) << dumped.dump();
  EXPECT_EQ(dumped[0]["product"], "paper_everyday");
  EXPECT_EQ(dumped[0]["count"], 12);
  EXPECT_EQ(dumped[0]["open"], false);
  EXPECT_EQ(dumped[1]["product"], "soap_meadow");
  EXPECT_EQ(dumped[1]["count"], 4);
  for (auto& p : dumped) {
    EXPECT_EQ(p.size(), 5u) << "exactly id, product, count, open and position";
    EXPECT_EQ(p["id"].get<std::string>().size(), 36u);
    ASSERT_EQ(p["position"].size(), 3u);
  }
  std::map<std::string, eng::Vec3> where;
  for (eng::GameObject* go : PacksAbout()) where[go->GetComponent<game::ProductsPack>()->Id] = go->transform()->position();
  ASSERT_EQ(Finish(), 0);

  Start(ShopOptions());
  // They come back one by one: the first at 0.4 s, the next 0.6 s later.
  EXPECT_TRUE(PacksAbout().empty() || eng::Time::time() > 0.9);
  ASSERT_TRUE(PlayUntil([&] { return PacksAbout().size() == 2; }, 3));
  for (eng::GameObject* go : PacksAbout()) {
    auto* pack = go->GetComponent<game::ProductsPack>();
    ASSERT_TRUE(where.count(pack->Id)) << pack->Id;
    EXPECT_LT(glm::length(go->transform()->position() - where[pack->Id]), 0.1f) << pack->Id;
  }
  session->RunSeconds(1);
  ExpectPacksMatchTheirRecords();
}

TEST_F(PackPlay, SavedPacksComeBackOneEveryPointSixSecondsFromPointFour) {
  auto o = ShopOptions();
  eng::Json packs = eng::Json::array();
  for (int i = 0; i < 3; ++i)
    packs.push_back({{"Guid", "00000000-0000-4000-8000-00000000000" + std::to_string(i)},
                     {"ProductId", "paper_everyday"},
                     {"AmountOfProduct", 12 - i}});
  o.sets.push_back({"ProductPacksSaveUtility", eng::Json({{"SavedPacks", packs}}).dump()});
  clock = std::make_shared<laptop::PlayClock>(laptop::Noon());
  Boot(o);
  ASSERT_GE(FramesUntilGameplay(), 0);
  std::vector<double> at;
  for (int i = 0; i < 180 && at.size() < 3; ++i) {
    session->Frame();
    if (PacksAbout().size() > at.size()) at.push_back(eng::Time::time());
  }
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[1] - at[0], 0.6, 1.5 / 60);
  EXPECT_NEAR(at[2] - at[1], 0.6, 1.5 / 60);
  // No place saved (an older save): around the storage point, with what each still holds.
  const eng::Vec3 point = session->GetWorld().Find("Store/Points/StoredPacksPoint")->transform()->position();
  std::vector<int> counts;
  for (eng::GameObject* go : PacksAbout()) {
    counts.push_back(go->GetComponent<game::ProductsPack>()->ProductCount());
    EXPECT_LE(std::fabs(go->transform()->position().x - point.x), 1.5f + 1e-3f);
    EXPECT_LE(std::fabs(go->transform()->position().z - point.z), 1.5f + 1e-3f);
  }
  EXPECT_EQ(counts, (std::vector<int>{12, 11, 10}));
}

// A restart in the middle of a delivery: the packs already out come back, the rest still
// arrives, none twice.
TEST_F(PackPlay, ARestartInTheMiddleOfADeliveryNeitherLosesNorDoublesAPack) {
  auto o = ShopOptions();
  o.sets.push_back({"OrdersSave", OverdueOrder({"paper_everyday", "soap_meadow", "paper_everyday", "soap_meadow"})});
  Start(o);
  ASSERT_TRUE(PlayUntil([&] { return PackSave()->CurrentPacks.size() == 2; }, 3));
  ASSERT_EQ(orders->Delivering().size(), 1u);
  EXPECT_EQ(orders->Delivering()[0].ProductDatas.size(), 2u);
  EXPECT_EQ(SavedOrders()["Orders"][0]["ProductDatas"].size(), 2u) << "the save holds what is still to come";
  ASSERT_EQ(Finish(), 0);

  Start(ShopOptions());
  ASSERT_TRUE(PlayUntil([&] { return PacksAbout().size() >= 4 && orders->Delivering().empty(); }, 5));
  session->RunSeconds(1.5);
  EXPECT_EQ(PacksAbout().size(), 4u);
  ExpectPacksMatchTheirRecords();
  EXPECT_TRUE(SavedOrders()["Orders"].empty());
}

// A child starts with an overdue order of ten boxes and says after each frame in which one more
// came out; it is killed some frames after a few. Each box is either saved as a pack or still in
// the saved order, never both, never neither.
TEST_F(PackPlay, AKillInTheMiddleOfADeliveryLeavesEachBoxEitherOutOrStillOrdered) {
  const std::vector<std::string> ten(10, "paper_everyday");
  for (int round = 0; round < 3; ++round) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    const int waitFor = 2 + 3 * round;
    ASSERT_TRUE(laptop::KillAfter(waitFor, [&](const std::function<void()>& step) {
      auto o = ShopOptions();
      o.sets.push_back({"OrdersSave", OverdueOrder(ten)});
      eng::AppSession s;
      if (!laptop::StartQuiet(s, o)) ::_exit(3);
      size_t seen = 0;
      for (int i = 0; i < 100000; ++i) {
        s.Frame();
        auto* save = game::PackSaveManager::Instance();
        for (const size_t now = save ? save->CurrentPacks.size() : 0; seen < now; ++seen) step();
      }
    })) << "round " << round;

    eng::data::SqlitePrefStore store((dataDir / "prefs.db").string());
    eng::Json packs = PackRecords(store);
    eng::Json saved = eng::Json::parse(store.GetString("OrdersSave", "{}"), nullptr, false);
    size_t stillOrdered = 0;
    for (auto& order : saved["Orders"]) stillOrdered += order["ProductDatas"].size();
    EXPECT_GE(packs.size(), size_t(waitFor));
    EXPECT_EQ(packs.size() + stillOrdered, 10u) << "round " << round;
    std::set<std::string> ids;
    for (auto& p : packs) EXPECT_TRUE(ids.insert(p["Guid"].get<std::string>()).second);
  }
}

// An order overdue at start and packs saved before: the saved ones come back once, the new ones
// once, and the save keeps them all.
TEST_F(PackPlay, AnOverdueOrderAtStartNeitherDoublesNorDropsAPack) {
  auto o = ShopOptions();
  o.sets.push_back({"OrdersSave", OverdueOrder({"soap_meadow"})});
  o.sets.push_back({"ProductPacksSaveUtility",
                    eng::Json({{"SavedPacks",
                                {{{"Guid", "11111111-2222-4333-8444-555555555555"},
                                  {"ProductId", "paper_everyday"},
                                  {"AmountOfProduct", 7}}}}})
                        .dump()});
  Start(o);
  session->RunSeconds(3);
  EXPECT_EQ(PacksAbout().size(), 2u);
  ExpectPacksMatchTheirRecords();
  ASSERT_EQ(Finish(), 0);
  Start(ShopOptions());
  session->RunSeconds(3);
  EXPECT_EQ(PacksAbout().size(), 2u);
  ExpectPacksMatchTheirRecords();
}

// Carried to a shelf of its kind (the player came up with its pack handler, which took over the
// interaction's pack steps): one press of E stocks what fits (at most sixteen), each product
// and the pack's saved count in the same commit; the panel says when the shelf is full.
TEST_F(PackPlay, APackCarriedToItsShelfIsStockedIntoTheFreePlaces) {
  Start(ShopOptions());
  EXPECT_EQ(log().Count("no pack handler fills"), 0) << "the player's pack handler fills every pack step";
  game::ProductsShelf* board = Board(game::ProductTypes::ToiletPaper, 1);
  ASSERT_NE(board, nullptr);
  const int capacity = board->Capacity();
  ASSERT_EQ(capacity, 16);
  game::ProductData* rolls = Product("paper_everyday");
  std::vector<game::ProductsPack*> two;
  for (int i = 0; i < 2; ++i)
    two.push_back(game::SpawnDeliveredPack(session->GetWorld(), *rolls, eng::Vec3(3.0f + float(i), 0.3f, 2.0f),
                                           eng::Quat(1, 0, 0, 0)));
  session->RunSeconds(1);

  PickUp(two[0]->gameObject());
  ASSERT_EQ(Hold()->CurrentHoldingObject(), two[0]->GetComponent<game::HoldableObject>());
  EXPECT_EQ(Packs()->GetProductsPack(), two[0]);
  EXPECT_TRUE(two[0]->IsOpened()) << "a pack taken up is opened";
  auto* panel = game::ProductsPackUIManager::Instance();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->productsPackPanel->activeSelf());

  AimAt(board);
  ASSERT_EQ(Packs()->CurrentShelf(), board);
  EXPECT_TRUE(panel->buttonPutProductToShelf->gameObject()->activeSelf());
  EXPECT_TRUE(panel->arrangeProductsInfoObject->activeSelf());
  Tap(eng::input::Key::E);
  EXPECT_EQ(board->GetProductsCount(), 12);
  EXPECT_EQ(two[0]->ProductCount(), 0);
  EXPECT_EQ(PackSave()->Find(two[0]->Id), nullptr) << "an emptied pack leaves the save";
  {
    eng::data::SqlitePrefStore committed((dataDir / "prefs.db").string());
    eng::Json shelf = eng::Json::parse(committed.GetString(board->SaveKey(), "{}"), nullptr, false);
    EXPECT_EQ(shelf["ProductIDs"].size(), 12u);
    for (auto& p : PackRecords(committed)) EXPECT_NE(p["Guid"], two[0]->Id) << "committed with the shelf";
  }
  EXPECT_TRUE(panel->outOffProductInfoObject->activeSelf());
  EXPECT_FALSE(panel->buttonPutProductToShelf->gameObject()->activeSelf());

  // With something in hand no other pack can be taken: the empty box goes down first (it
  // stays a box while the trash is not part of the game).
  PickUp(two[1]->gameObject());
  EXPECT_EQ(Packs()->GetProductsPack(), two[0]);
  Tap(eng::input::Key::G);
  Frames(2);
  EXPECT_EQ(Packs()->GetProductsPack(), nullptr);
  EXPECT_FALSE(panel->productsPackPanel->activeSelf());
  // The second box, by the panel's button: four more fit, then the shelf is full; eight stay.
  PickUp(two[1]->gameObject());
  ASSERT_EQ(Packs()->GetProductsPack(), two[1]);
  AimAt(board);
  ASSERT_TRUE(Press(kPutButton));
  EXPECT_EQ(board->GetProductsCount(), capacity);
  EXPECT_EQ(two[1]->ProductCount(), 8);
  EXPECT_EQ(PackSave()->Find(two[1]->Id)->AmountOfProduct, 8);
  EXPECT_TRUE(panel->shelfFullInfoObject->activeSelf());
  EXPECT_FALSE(panel->arrangeProductsInfoObject->activeSelf());
  Tap(eng::input::Key::E);
  EXPECT_EQ(two[1]->ProductCount(), 8) << "a full shelf takes nothing";
}

// The notices while aiming with a pack in hand.
TEST_F(PackPlay, ThePackPanelSaysWhatTheAimedShelfMakesOfThePack) {
  Start(ShopOptions());
  game::ProductsShelf* rollBoard = Board(game::ProductTypes::ToiletPaper, 0);
  game::ProductsShelf* otherRollBoard = Board(game::ProductTypes::ToiletPaper, 2);
  game::ProductsShelf* soapBoard = Board(game::ProductTypes::Soap, 0);
  ASSERT_TRUE(rollBoard && otherRollBoard && soapBoard);
  // Another roll on one board.
  game::ProductData* soft = Product("paper_soft_touch");
  eng::GameObject* roll = eng::data::Spawn(session->GetWorld(), soft->Template, otherRollBoard->transform()->position(),
                                           eng::Quat(1, 0, 0, 0));
  ASSERT_TRUE(otherRollBoard->TryToAddAProduct(roll->GetComponent<game::ProductObject>()));
  auto* pack = game::SpawnDeliveredPack(session->GetWorld(), *Product("paper_everyday"), eng::Vec3(2.5f, 0.3f, 2.0f),
                                        eng::Quat(1, 0, 0, 0));
  session->RunSeconds(1);
  PickUp(pack->gameObject());
  auto* panel = game::ProductsPackUIManager::Instance();
  struct Case {
    const char* what;
    game::ProductsShelf* shelf;
    bool put, hint, wrong, other;
  } cases[] = {
      {"the soap shelf", soapBoard, false, false, true, false},
      {"a shelf of other rolls", otherRollBoard, false, false, false, true},
      {"an empty roll shelf", rollBoard, true, true, false, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    AimAt(c.shelf);
    ASSERT_EQ(Packs()->CurrentShelf(), c.shelf);
    EXPECT_EQ(panel->buttonPutProductToShelf->gameObject()->activeSelf(), c.put);
    EXPECT_EQ(panel->arrangeProductsInfoObject->activeSelf(), c.hint);
    EXPECT_EQ(panel->IncorrectShelfObject->activeSelf(), c.wrong);
    EXPECT_EQ(panel->NotSameProduct->activeSelf(), c.other);
    Tap(eng::input::Key::E);
    // E stocks only where the panel offers it.
    EXPECT_EQ(pack->ProductCount(), c.put ? 0 : 12);
  }
  // An emptied pack is never "the same product", not even in front of a shelf of its rolls; it
  // says it is empty, and offers nothing to stock.
  EXPECT_FALSE(Packs()->IsSameProduct());
  EXPECT_FALSE(panel->buttonPutProductToShelf->gameObject()->activeSelf());
  EXPECT_TRUE(panel->outOffProductInfoObject->activeSelf());
  EXPECT_FALSE(panel->NotSameProduct->activeSelf());
}

// A half-emptied pack comes back with what it held; an emptied one dropped becomes trash where
// the trash's part of the game takes it, and leaves nothing in the save.
TEST_F(PackPlay, APartlyEmptiedPackComesBackWithWhatItHeldAndAnEmptyOneGoesToTheTrash) {
  Start(ShopOptions());
  game::ProductsShelf* board = Board(game::ProductTypes::ToiletPaper, 0);
  auto* first = game::SpawnDeliveredPack(session->GetWorld(), *Product("paper_everyday"), eng::Vec3(2.5f, 0.3f, 2.0f),
                                         eng::Quat(1, 0, 0, 0));
  auto* second = game::SpawnDeliveredPack(session->GetWorld(), *Product("paper_everyday"), eng::Vec3(3.5f, 0.3f, 2.0f),
                                          eng::Quat(1, 0, 0, 0));
  session->RunSeconds(1);
  PickUp(first->gameObject());
  AimAt(board);
  Tap(eng::input::Key::E);
  ASSERT_EQ(first->ProductCount(), 0);
  Tap(eng::input::Key::G);
  Frames(2);
  PickUp(second->gameObject());
  AimAt(board);
  Tap(eng::input::Key::E);
  ASSERT_EQ(second->ProductCount(), 8);
  const std::string secondId = second->Id;

  // Drop the second (8 left): it stays a pack. The first lies empty where it was dropped.
  int trashed = 0;
  game::PackHooks::Get().toTrash = [&](game::ProductsPack&) {
    ++trashed;
    return true;
  };
  Tap(eng::input::Key::G);
  Frames(3);
  EXPECT_EQ(trashed, 0);
  EXPECT_EQ(Hold()->CurrentHoldingObject(), nullptr);
  // Out of the way of the empty one.
  second->transform()->SetPosition(eng::Vec3(5.5f, 0.4f, 2.5f));
  session->RunSeconds(1);
  PickUp(first->gameObject());
  ASSERT_EQ(Packs()->GetProductsPack(), first);
  eng::GameObject* emptyBox = first->gameObject();
  Tap(eng::input::Key::G);
  Frames(3);
  EXPECT_EQ(trashed, 1);
  EXPECT_EQ(emptyBox->GetComponent<game::ProductsPack>(), nullptr) << "an emptied box is a pack no more";
  EXPECT_EQ(Packs()->GetProductsPack(), nullptr);
  session->RunSeconds(2.5);
  ASSERT_EQ(Finish(), 0);

  Start(ShopOptions());
  session->RunSeconds(2);
  ASSERT_EQ(PacksAbout().size(), 1u);
  auto* back = PacksAbout()[0]->GetComponent<game::ProductsPack>();
  EXPECT_EQ(back->Id, secondId);
  EXPECT_EQ(back->ProductCount(), 8);
  EXPECT_EQ(PacksAbout()[0]->GetComponentsInChildren<game::ProductObject>(true).size(), 8u)
      << "the products it no longer held are gone";
  EXPECT_TRUE(back->IsOpened());
}

// A toilet comes in a crate: taken up, the crate gives way to the bare toilet in the player's
// hands (with the crate's id); fitted into a cabin it leaves the pack save; taken out again it is
// a pack once more, with a new id.
TEST_F(PackPlay, AToiletFromItsCrateGoesIntoACabinAndComesOutAsAPackAgain) {
  Start(ShopOptions());
  game::ProductData* toilet = Product("toilet_classic");
  ASSERT_NE(toilet, nullptr);
  game::ProductsShelf* place = nullptr;
  for (auto* s : game::LevelController::Current()->GetToiletShelfs()) place = s;
  ASSERT_NE(place, nullptr);
  ASSERT_FALSE(place->IsHaveAnyProduct());
  const eng::Vec3 cabin = place->transform()->position();
  const eng::Vec3 out = cabin + place->transform()->forward() * 2.2f;
  auto* crate = game::SpawnDeliveredPack(session->GetWorld(), *toilet, eng::Vec3(out.x, 0.1f, out.z - 1.2f),
                                         eng::Quat(1, 0, 0, 0));
  ASSERT_NE(crate, nullptr);
  const std::string id = crate->Id;
  session->RunSeconds(1);
  PickUp(crate->gameObject());
  session->RunSeconds(0.5);
  game::ProductsPack* bare = Packs()->GetProductsPack();
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(bare->IsToilet);
  EXPECT_EQ(bare->Id, id) << "the toilet takes over the crate's id";
  ASSERT_NE(Hold()->CurrentHoldingObject(), nullptr);
  EXPECT_EQ(Hold()->CurrentHoldingObject()->gameObject(), bare->gameObject());
  ASSERT_NE(PackSave()->Find(id), nullptr);
  EXPECT_EQ(PackSave()->Find(id)->ProductId, "toilet_classic");
  EXPECT_TRUE(place->GhostToilet->activeSelf()) << "the empty place shows where the toilet goes";

  StandAndLook(eng::Vec3(out.x, 0, out.z), cabin + eng::Vec3(0, 0.35f, 0));
  ASSERT_EQ(Packs()->CurrentShelf(), place);
  Tap(eng::input::Key::E);
  Frames(2);
  EXPECT_EQ(place->GetProductsCount(), 1);
  EXPECT_EQ(Hold()->CurrentHoldingObject(), nullptr);
  EXPECT_EQ(Packs()->GetProductsPack(), nullptr);
  EXPECT_EQ(PackSave()->Find(id), nullptr) << "fitted, it is no pack to keep";
  {
    // The cabin's place and the pack save changed in the same commit: the toilet is in one or
    // the other on disk, never in neither.
    eng::data::SqlitePrefStore committed((dataDir / "prefs.db").string());
    eng::Json saved = eng::Json::parse(committed.GetString(place->SaveKey(), "{}"), nullptr, false);
    EXPECT_EQ(saved["ProductIDs"], (eng::Json{"toilet_classic"})) << saved.dump();
    for (auto& p : PackRecords(committed)) EXPECT_NE(p["Guid"], id);
  }
  EXPECT_FALSE(place->GhostToilet->activeSelf());
  session->RunSeconds(0.5);

  // Out again with empty hands: a pack with a new id.
  StandAndLook(eng::Vec3(out.x, 0, out.z), bare->transform()->position() + eng::Vec3(0, 0.4f, 0));
  Tap(eng::input::Key::E);
  Frames(2);
  EXPECT_FALSE(place->IsHaveAnyProduct());
  ASSERT_NE(Hold()->CurrentHoldingObject(), nullptr);
  EXPECT_EQ(Packs()->GetProductsPack(), bare);
  EXPECT_NE(bare->Id, id);
  ASSERT_NE(PackSave()->Find(bare->Id), nullptr);
  EXPECT_EQ(PackSave()->Find(bare->Id)->AmountOfProduct, 1);
}

}  // namespace

namespace {
// The packs a placer may take: the newest first, never the one in the player's hands nor an
// emptied one. Clearing the saved document leaves the packs and the records in play as they are.
TEST_F(PackPlay, ThePacksToUnpackAreTheNewestFirstWithoutTheHeldOrEmptiedOnes) {
  Start(ShopOptions());
  game::ProductData* rolls = Product("paper_everyday");
  std::vector<game::ProductsPack*> packs;
  for (int i = 0; i < 3; ++i)
    packs.push_back(game::SpawnDeliveredPack(session->GetWorld(), *rolls, eng::Vec3(2.5f + 0.8f * float(i), 0.3f, 1.6f),
                                             eng::Quat(1, 0, 0, 0)));
  session->RunSeconds(1);
  EXPECT_EQ(PackSave()->GetProductPacksList(), (std::vector<game::ProductsPack*>{packs[2], packs[1], packs[0]}));

  PickUp(packs[1]->gameObject());
  ASSERT_EQ(Packs()->GetProductsPack(), packs[1]);
  EXPECT_EQ(PackSave()->GetProductPacksList(), (std::vector<game::ProductsPack*>{packs[2], packs[0]}));
  AimAt(Board(game::ProductTypes::ToiletPaper, 0));
  Tap(eng::input::Key::E);
  ASSERT_EQ(packs[1]->ProductCount(), 0);
  Tap(eng::input::Key::G);
  Frames(3);
  EXPECT_EQ(PackSave()->GetProductPacksList(), (std::vector<game::ProductsPack*>{packs[2], packs[0]}))
      << "an emptied box is nothing to unpack";

  PackSave()->ClearPacks();
  Frame();
  EXPECT_EQ(PackSave()->CurrentPacks.size(), 2u);
  eng::data::SqlitePrefStore committed((dataDir / "prefs.db").string());
  EXPECT_TRUE(PackRecords(committed).empty());
}
}  // namespace
