/*
 * Checks how the game starts and what it keeps between runs: the order of states, the choice of
 * level, and how furniture is turned into saved records and rebuilt from them. Each test that
 * starts a level first writes its JSON content, then loads "Game Scene" and steps a frame or two
 * before reading the managers and the level controller. Launch carries the saved values into a
 * fresh session, so calling it again plays a later start of the same game. It replaces the world,
 * so pointers into the earlier level must not be used after it.
 */
#include "Fixture.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/furniture/Furniture.h"
#include "game/furniture/FurnitureHooks.h"
#include "game/store/InteractionVisitSpot.h"
#include "game/store/ProductsShelf.h"
#include "game/ui/UIManager.h"

using namespace game;

namespace {
// One entry for a level's object list, which the callers open and close around it. The three level
// names matter only when the scene has no level controller of its own; most tests here supply one
// and never write those templates.
const char* kManagers = R"({"name":"GameManager","components":[{"type":"GameManager"}],"children":[
  {"name":"LevelManager","components":[{"type":"LevelManager","levels":["LevelA","LevelB","LevelC"]}]},
  {"name":"UI","components":[{"type":"UIManager"}]}]})";

class StartupTest : public ContentFixture {
 protected:
  // The cabin is counted as Cabine and brings one shelf and one visit spot, so the registries grow
  // by one of each per cabin. The plant is an accessory that adds 0.1 to the income multiplier.
  void WriteCatalog() {
    Write("catalog/FurnitureDatas/cabin.json", R"({"type":"FurnitureData","ID":"cabin","Template":"Cabin","TypeOfFurniture":0})");
    Write("catalog/FurnitureDatas/plant.json", R"({"type":"FurnitureData","ID":"plant","Template":"Plant","TypeOfFurniture":2,"IncomeMultipler":0.1})");
    Write("catalog/ProductDatas/paper.json", R"({"type":"ProductData","ID":"paper","sellPrice":2})");
    Write("templates/Cabin.json", R"({"name":"Cabin","components":[{"type":"Furniture","data":"catalog/FurnitureDatas/cabin"}],
      "children":[{"name":"Shelf","components":[{"type":"ProductsShelf"}]},{"name":"Spot","components":[{"type":"InteractionVisitSpot"}]}]})");
    Write("templates/Plant.json", R"({"name":"Plant","components":[{"type":"Furniture","data":"catalog/FurnitureDatas/plant"}]})");
  }
  // A level whose controller lists `pieces` initial cabins placed at x = 1, 2, 3 ..., and with
  // `designerPlant` a plant at x = 5 that the designer placed for good ("furnitures").
  void WriteLevelWithFurniture(int pieces, bool designerPlant = false) {
    // For two pieces, children gets Initial0 at x = 1 and Initial1 at x = 2, and refs gets
    // "Level/Initial0" and "Level/Initial1". The references are paths from the root object, so
    // they must match the names given to the children.
    std::string children, refs;
    for (int i = 0; i < pieces; ++i) {
      children += std::string(i ? "," : "") + R"({"template":"Cabin","name":"Initial)" + std::to_string(i) +
                  R"(","position":[)" + std::to_string(i + 1) + ",0,0]}";
      refs += std::string(i ? "," : "") + "\"Level/Initial" + std::to_string(i) + "\"";
    }
    std::string placed;
    if (designerPlant) {
      // The separating comma is needed only when cabins came before the plant; without them it
      // would break the JSON.
      children += std::string(pieces ? "," : "") + R"({"template":"Plant","name":"Designer0","position":[5,0,0]})";
      placed = R"("furnitures":["Level/Designer0"],)";
    }
    Write("levels/Game Scene.json", std::string(R"({"objects":[)") + kManagers + R"(,
      {"name":"Catalog","components":[{"type":"GlobalCatalogManager"}]},
      {"name":"Level","components":[{"type":"LevelController",)" + placed + R"("initialFurniture":[)" + refs +
                                        R"(]}],"children":[)" + children + "]}]}");
  }
  // The level as a new run of the game finds it: a fresh world loading it from the same save.
  // A later launch: a fresh session over the same content and saved values.
  LevelController* Launch() {
    // With nothing saved yet this is simply a first launch, so tests use the same call for first
    // and later runs.
    LaterRun();
    eng::SceneManager::LoadScene("Game Scene");
    Frames(2);
    return LevelController::Current();
  }
};
}  // namespace

TEST_F(StartupTest, StatesRunLoadingReadyGameplayWithReadyAndGameplayInOneFrame) {
  WriteCatalog();
  WriteLevelWithFurniture(0);
  eng::LogCapture log;
  auto& w = MakeWorld();
  std::vector<std::pair<GameState, int64_t>> seen;
  eng::Event<>::Subscription sub;
  // Subscribe as soon as the manager exists: its Init runs while the level attaches.
  int sys = w.AddSystem(eng::Phase::Update, [] {});
  // The level is built by hand instead of through LoadScene, so that the test can subscribe
  // between activation and the first frame.
  eng::data::LevelBuilder b(w, "Game Scene");
  ASSERT_TRUE(b.Valid());
  // Step returns false while there is still building to do.
  while (!b.Step(100)) {
  }
  // Hook the event before Awake by subscribing from the static instance once created.
  auto roots = b.Activate();
  auto* gm = GameManager::Instance();
  ASSERT_TRUE(gm);
  // Loading was entered before anyone could subscribe, so it is recorded by hand. The subscription
  // then adds Ready and Gameplay, which makes three entries.
  seen.push_back({gm->GetGameState(), eng::Time::frameCount()});
  sub = gm->OnGameStateChanged.Subscribe([&] { seen.push_back({gm->GetGameState(), eng::Time::frameCount()}); });
  Frames(2);
  w.RemoveSystem(sys);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, GameState::Loading);
  EXPECT_EQ(seen[1].first, GameState::Ready);
  EXPECT_EQ(seen[2].first, GameState::Gameplay);
  // Equal frame numbers mean that nothing gets a whole frame in the Ready state.
  EXPECT_EQ(seen[1].second, seen[2].second);
  EXPECT_TRUE(log.Contains("Game State is : Ready"));
  EXPECT_TRUE(log.Contains("Game State is : Gameplay"));
  EXPECT_FALSE(log.Contains("Game State is : Loading"));  // the logger starts after Loading
  EXPECT_TRUE(log.Contains("Level Initialized From Scene !"));
  EXPECT_TRUE(log.Contains("<color=#FFEB04>"));
}

TEST_F(StartupTest, WrongStateCallsOnlyLog) {
  WriteCatalog();
  WriteLevelWithFurniture(0);
  auto& w = MakeWorld();
  eng::SceneManager::LoadScene("Game Scene");
  (void)w;
  auto* gm = GameManager::Instance();
  ASSERT_TRUE(gm);
  eng::LogCapture log;
  gm->LevelFinish(true);  // still Loading: the first frame has not run
  EXPECT_TRUE(log.Contains("Game State is not Gameplay"));
  EXPECT_EQ(DataManager::CurrentLevelIndex(), 0);
  // One frame carries the game through Ready into Gameplay, so starting the level is now too late,
  // while finishing it is allowed and moves the level index from 0 to 1.
  Frames(1);
  gm->LevelStart();
  EXPECT_TRUE(log.Contains("Game State is not Ready"));
  gm->LevelFinish(true);
  EXPECT_EQ(gm->GetGameState(), GameState::Complete);
  EXPECT_EQ(DataManager::CurrentLevelIndex(), 1);
}

TEST_F(StartupTest, LevelTemplateChosenByLevelIndexModCount) {
  // Each template's controller carries the template's name as its id, which tells the test which
  // one was created.
  for (const char* n : {"LevelA", "LevelB", "LevelC"})
    Write(std::string("templates/") + n + ".json",
          std::string(R"({"name":")") + n + R"(","components":[{"type":"LevelController","id":")" + n + R"("}]})");
  Write("levels/Game Scene.json", std::string(R"({"objects":[)") + kManagers + "]}");
  // With three levels, 5 mod 3 = 2 picks the third entry, LevelC.
  eng::data::Prefs().SetInt("CurrentLevelIndex", 5);
  MakeWorld();
  eng::SceneManager::LoadScene("Game Scene");
  Frames(1);
  auto* lc = LevelController::Current();
  ASSERT_TRUE(lc);
  EXPECT_EQ(lc->id, "LevelC");
}

TEST_F(StartupTest, NoLevelAtAllIsLogged) {
  Write("levels/Game Scene.json", R"({"objects":[{"name":"GameManager","components":[{"type":"GameManager"}],
    "children":[{"name":"LevelManager","components":[{"type":"LevelManager"}]}]}]})");
  eng::LogCapture log;
  MakeWorld();
  eng::SceneManager::LoadScene("Game Scene");
  Frames(1);
  EXPECT_TRUE(log.Contains("Levels Missing !"));
  // A missing level does not hold up the states: the game still reaches Gameplay.
  EXPECT_EQ(GameManager::Instance()->GetGameState(), GameState::Gameplay);
}

TEST_F(StartupTest, FirstLaunchTurnsInitialPiecesIntoSeparateSavedPieces) {
  WriteCatalog();
  WriteLevelWithFurniture(3);
  MakeWorld();
  eng::SceneManager::LoadScene("Game Scene");
  Frames(2);
  auto* lc = LevelController::Current();
  ASSERT_TRUE(lc);
  ASSERT_EQ(lc->CurrentFurnitures.size(), 3u);
  // A set drops duplicates, so a size of 3 proves that the three guids differ, although all the
  // pieces share the ID "cabin".
  std::set<std::string> guids;
  for (auto& f : lc->CurrentFurnitures) {
    EXPECT_EQ(f.ID, "cabin");
    guids.insert(f.Guid);
  }
  EXPECT_EQ(guids.size(), 3u);
  // The registries hold only the regenerated pieces' shelves and spots.
  ASSERT_EQ(lc->productsShelves.size(), 3u);
  ASSERT_EQ(lc->interactionVisitSpots.size(), 3u);
  ASSERT_EQ(lc->furnitures.size(), 3u);
  std::set<float> xs;
  for (size_t i = 0; i < 3; ++i) {
    auto* piece = lc->furnitures[i].Get();
    ASSERT_TRUE(piece);
    // The listed pieces are the ones rebuilt from the save, not the designer's originals, which
    // are hidden.
    EXPECT_TRUE(piece->IsLoadedFurniture());
    // The shelf's id ends in its piece's id, which keeps shelves from the same template apart. The
    // matching index also shows that both lists were filled in the same order.
    EXPECT_EQ(lc->productsShelves[i]->Id(), "0Shelf" + piece->Id());
    xs.insert(piece->transform()->position().x);
  }
  EXPECT_EQ(xs, (std::set<float>{1, 2, 3}));  // each at its own saved place
  EXPECT_TRUE(LevelController::IsOpenedBefore());
  EXPECT_EQ(lc->GetInComeMultipler(), 1.f);

  // A later start: the designer pieces stay hidden and the same three come back.
  auto saved = lc->CurrentFurnitures;
  lc = Launch();
  ASSERT_TRUE(lc);
  ASSERT_EQ(lc->CurrentFurnitures.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(lc->CurrentFurnitures[i].Guid, saved[i].Guid);
  EXPECT_EQ(lc->furnitures.size(), 3u);
  EXPECT_FALSE(world().Find("Level/Initial0")->activeSelf());
}

TEST_F(StartupTest, SellingTheLastPieceSavesAnEmptyList) {
  WriteCatalog();
  WriteLevelWithFurniture(1);
  MakeWorld();
  eng::SceneManager::LoadScene("Game Scene");
  Frames(2);
  auto* lc = LevelController::Current();
  ASSERT_EQ(lc->furnitures.size(), 1u);
  lc->AFurnitureRemoved(lc->furnitures[0].Get());
  Frames(1);
  EXPECT_TRUE(lc->furnitures.empty());
  EXPECT_TRUE(lc->productsShelves.empty());
  // The empty list has to be written out. If the old record stayed, the next start would bring the
  // sold piece back.
  EXPECT_EQ(eng::data::Prefs().GetString("Store_FurnitureSave"), R"({"FurnitureIDs":[]})");
}

TEST_F(StartupTest, DamagedFurnitureSaveReadsAsMissingWithOneWarning) {
  WriteCatalog();
  WriteLevelWithFurniture(1);
  // The flag marks the game as opened before, so the start reads the save instead of converting
  // the initial cabin. The saved text breaks off inside a string and cannot be parsed.
  eng::data::Prefs().SetInt("IsOpenedBeforexx", 1);
  eng::data::Prefs().SetString("Store_FurnitureSave", R"({"FurnitureIDs":[{"ID":"cab)");
  eng::LogCapture log;
  MakeWorld();
  eng::SceneManager::LoadScene("Game Scene");
  Frames(2);
  auto* lc = LevelController::Current();
  ASSERT_TRUE(lc);
  // A damaged save gives an empty level; the initial cabin is not converted as a replacement.
  EXPECT_TRUE(lc->CurrentFurnitures.empty());
  EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 1);
  EXPECT_EQ(GameManager::Instance()->GetGameState(), GameState::Gameplay);
}

TEST_F(StartupTest, AccessoriesRaiseTheIncomeMultiplier) {
  WriteCatalog();
  Write("levels/Game Scene.json", std::string(R"({"objects":[)") + kManagers + R"(,
      {"name":"Catalog","components":[{"type":"GlobalCatalogManager"}]},
      {"name":"Level","components":[{"type":"LevelController","initialFurniture":["Level/P1","Level/P2","Level/C"]}],
       "children":[{"template":"Plant","name":"P1"},{"template":"Plant","name":"P2"},{"template":"Cabin","name":"C"}]}]})");
  MakeWorld();
  eng::SceneManager::LoadScene("Game Scene");
  Frames(2);
  auto* lc = LevelController::Current();
  // Two plants at 0.1 each give 1 + 0.2 = 1.2, and the cabin adds nothing. The paper priced at 2
  // therefore sells for 2.4 further down.
  EXPECT_NEAR(lc->GetInComeMultipler(), 1.2f, 1e-5);
  EXPECT_EQ(lc->GetAmountTypeOfFurniture(FurnitureType::Cabine), 1);
  EXPECT_EQ(lc->getInteractionVisitSpotByType(FurnitureType::Cabine).size(), 1u);
  auto* catalog = GlobalCatalogManager::Instance();
  ASSERT_TRUE(catalog);
  EXPECT_NEAR(catalog->ProductDatas[0]->SellPriceWithMultipler(), 2.4f, 1e-5);
}

TEST_F(StartupTest, ADesignerPieceStaysListedOnTheFirstAndEveryLaterLaunch) {
  WriteCatalog();
  WriteLevelWithFurniture(1, true);
  // The text only labels failures. The second pass is a later launch because Launch carries over
  // what the first pass saved.
  for (const char* run : {"first launch", "later launch"}) {
    SCOPED_TRACE(run);
    LevelController* lc = Launch();
    ASSERT_TRUE(lc);
    // The plant and the converted cabin.
    ASSERT_EQ(lc->furnitures.size(), 2u);
    ASSERT_EQ(lc->GetFurnituresByType(FurnitureType::AccesorieEnviroment).size(), 1u);
    Furniture* plant = lc->GetFurnituresByType(FurnitureType::AccesorieEnviroment)[0];
    // The id comes from the place in the designer's list, here the first, so it is the same on
    // every start and values saved under it can be found again. The object name shows that this is
    // the level's own plant and not a copy.
    EXPECT_EQ(plant->Id(), "Furniture0");
    EXPECT_EQ(plant->gameObject()->name(), "Designer0");
    EXPECT_FLOAT_EQ(lc->GetInComeMultipler(), 1.1f);
    EXPECT_EQ(lc->GetAmountTypeOfFurniture(FurnitureType::Cabine), 1);
    ASSERT_EQ(lc->CurrentFurnitures.size(), 1u) << "only the converted cabin is saved";
    EXPECT_EQ(lc->CurrentFurnitures[0].ID, "cabin");
  }
}

TEST_F(StartupTest, ADesignerPieceMovedOnceIsNotMadeTwiceAtTheNextStart) {
  WriteCatalog();
  WriteLevelWithFurniture(0, true);
  LevelController* lc = Launch();
  ASSERT_TRUE(lc);
  ASSERT_EQ(lc->furnitures.size(), 1u);
  // The player moves the plant and puts it down: its place is saved, the list is not.
  Furniture* plant = lc->furnitures[0].Get();
  plant->SetSavedPosition({6, 0, 2});
  // The level file already creates this piece at each start. A record in the saved list would make
  // a second plant next to it, so only its place is kept.
  lc->FirstTimePlacedSaveFurniture(plant);
  EXPECT_TRUE(lc->CurrentFurnitures.empty());
  lc = Launch();
  ASSERT_TRUE(lc);
  ASSERT_EQ(lc->furnitures.size(), 1u);
  // Counting in the whole world also catches a duplicate that never joined the level's list.
  EXPECT_EQ(world().FindObjectsOfType<Furniture>().size(), 1u);
  EXPECT_EQ(lc->furnitures[0]->transform()->position(), eng::Vec3(6, 0, 2));
}

TEST_F(StartupTest, APieceOutOfItsBoxLeavesThePackSaveWhenFirstPutDownAndComesBackAtTheNextStart) {
  WriteCatalog();
  WriteLevelWithFurniture(0);
  LevelController* lc = Launch();
  ASSERT_TRUE(lc);
  std::vector<std::string> forgotten;
  // Stands in for the store of unopened boxes and notes each id it is told to forget.
  FurnitureHooks::Get().removeFurniturePackRecord = [&](const std::string& id) { forgotten.push_back(id); };
  // Opened out of its box: the piece carries the box's id and is in the level, not yet saved.
  eng::data::SpawnOptions o;
  o.parent = lc->gameObject();
  Furniture* piece = eng::data::Spawn(world(), "Cabin", o)->GetComponent<Furniture>();
  // The id is set before the piece joins the level, because its saved place and its record are
  // both tied to that id.
  piece->SetId("box-7");
  lc->NewFurnitureAdded(piece);
  EXPECT_TRUE(lc->CurrentFurnitures.empty());
  // Put down (the placement saves its place), then moved and put down again.
  piece->transform()->SetPosition({4, 0, 1});
  piece->SetSavedPosition({4, 0, 1});
  piece->SetSavedRotationValue(90);
  lc->FirstTimePlacedSaveFurniture(piece);
  // The second put-down must neither forget the box again nor add a second record.
  lc->FirstTimePlacedSaveFurniture(piece);
  EXPECT_EQ(forgotten, std::vector<std::string>{"box-7"});
  ASSERT_EQ(lc->CurrentFurnitures.size(), 1u);
  EXPECT_EQ(lc->CurrentFurnitures[0].ID, "cabin");
  // The box's id carries on as the record's guid, so the rebuilt piece gets the same id and finds
  // its saved place and rotation.
  EXPECT_EQ(lc->CurrentFurnitures[0].Guid, "box-7");

  lc = Launch();
  ASSERT_TRUE(lc);
  ASSERT_EQ(lc->furnitures.size(), 1u);
  Furniture* again = lc->furnitures[0].Get();
  EXPECT_EQ(again->Id(), "box-7");
  EXPECT_EQ(again->transform()->position(), eng::Vec3(4, 0, 1));
  EXPECT_NEAR(eng::math::Yaw(again->transform()->rotation()), 90.f, 0.01f);
  // The turn has to return both in the transform and in the piece's own rotation value.
  EXPECT_FLOAT_EQ(again->currentRotationValue, 90.f);
  EXPECT_EQ(lc->productsShelves.size(), 1u);
  EXPECT_EQ(lc->productsShelves[0]->Id(), "0Shelfbox-7");
}

TEST_F(StartupTest, DesignerPieceIdsAreTheLevelsOwn) {
  struct Case {
    const char* id;
    bool designer;
  };
  // The id must be "Furniture" followed by at least one digit and nothing else. A generated id
  // that merely ends in such a name does not count.
  for (const Case& c : {Case{"Furniture0", true}, Case{"Furniture12", true}, Case{"Furniture", false},
                        Case{"Furniture1a", false}, Case{"3f2c9a1e-Furniture0", false}, Case{"", false}})
    EXPECT_EQ(LevelController::IsDesignerPieceId(c.id), c.designer) << c.id;
}

TEST_F(StartupTest, SpotsOutsideTheLevelJoinNoRegistryAndLeaveWhenSwitchedOff) {
  WriteCatalog();
  WriteLevelWithFurniture(1);
  LevelController* lc = Launch();
  ASSERT_TRUE(lc);
  ASSERT_EQ(lc->interactionVisitSpots.size(), 1u);
  // A shelf that is nobody's level (a customer's basket) is in no registry.
  world().CreateObject("Basket")->AddComponent<ProductsShelf>();
  // The basket has no parent, so there is no level controller above it to register with, and the
  // count stays at the cabin's one shelf.
  EXPECT_EQ(lc->productsShelves.size(), 1u);
  // A spot switched off leaves; a component switched off alone leaves too.
  auto* spot = lc->interactionVisitSpots[0].Get();
  spot->SetEnabled(false);
  EXPECT_TRUE(lc->interactionVisitSpots.empty());
  // Switching the component back on makes it join again.
  spot->SetEnabled(true);
  ASSERT_EQ(lc->interactionVisitSpots.size(), 1u);
  // Moved to another place in the level while on, it stays once.
  spot->gameObject()->SetParent(lc->gameObject());
  // The off and on after the move would leave two entries if the change of parent and the
  // activation each added the spot.
  spot->gameObject()->SetActive(false);
  spot->gameObject()->SetActive(true);
  EXPECT_EQ(lc->interactionVisitSpots.size(), 1u);
}
