// The level's registries on the real level: after the first launch (the designer's pieces
// turned into saved ones), after a later launch, after a reload of the level, and as pieces come
// and go during play. They must hold exactly the live spots and shelves of the store.
#include <set>

#include "PlayFixture.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/furniture/Furniture.h"
#include "game/store/CashierSpot.h"
#include "game/store/CookingSpot.h"
#include "game/store/CustomerOrderMenuBanner.h"
#include "game/store/InteractionVisitSpot.h"
#include "game/store/MarketShelfSpot.h"
#include "game/store/ProductsShelf.h"
#include "game/store/ServiceSpot.h"

namespace {

using game::LevelController;

class LevelRegistries : public PlayFixture {
 protected:
  LevelController* BootLevel() {
    Boot(Options());
    EXPECT_GE(FramesUntilGameplay(), 0);
    session->Frame();
    return LevelController::Current();
  }

  // One registry against the level: every entry alive, enabled and listed once, and every
  // enabled component of that kind in the level listed. Returns how many there are.
  template <class T>
  static size_t Check(const LevelController& level, const std::vector<eng::Ref<T>>& registry, const char* what) {
    SCOPED_TRACE(what);
    std::set<const T*> listed;
    for (auto& r : registry) {
      EXPECT_TRUE(r) << "a destroyed one is listed";
      if (!r) continue;
      EXPECT_TRUE(r->IsActiveAndEnabled()) << r->gameObject()->Path() << " is switched off";
      EXPECT_FALSE(r->IsDestroying()) << r->gameObject()->Path();
      EXPECT_TRUE(listed.insert(r.Get()).second) << r->gameObject()->Path() << " is listed twice";
    }
    std::set<const T*> live;
    for (T* t : level.gameObject()->GetComponentsInChildren<T>()) live.insert(t);
    EXPECT_EQ(listed, live);
    return live.size();
  }

  // Every registry, and how the spots and shelves are spread over the pieces in the store.
  static void CheckAll(const LevelController& level) {
    Check(level, level.cookingSpots, "cookingSpots");
    Check(level, level.serviceSpots, "serviceSpots");
    Check(level, level.cashierSpots, "cashierSpots");
    Check(level, level.menuBanners, "menuBanners");
    const size_t shelfSpots = Check(level, level.marketShelfSpot, "marketShelfSpot");
    const size_t visitSpots = Check(level, level.interactionVisitSpots, "interactionVisitSpots");
    const size_t shelves = Check(level, level.productsShelves, "productsShelves");
    // Counted over the pieces: shelf spots and visit spots come only with furniture; shelves
    // also stand on the checkout counter.
    size_t pieceShelfSpots = 0, pieceVisitSpots = 0, pieceShelves = 0;
    for (auto& f : level.furnitures) {
      ASSERT_TRUE(f) << "a destroyed piece is listed";
      EXPECT_TRUE(f->gameObject()->activeInHierarchy()) << f->gameObject()->Path();
      pieceShelfSpots += f->gameObject()->GetComponentsInChildren<game::MarketShelfSpot>().size();
      pieceVisitSpots += f->gameObject()->GetComponentsInChildren<game::InteractionVisitSpot>().size();
      pieceShelves += f->gameObject()->GetComponentsInChildren<game::ProductsShelf>().size();
    }
    EXPECT_EQ(shelfSpots, pieceShelfSpots);
    EXPECT_EQ(visitSpots, pieceVisitSpots);
    EXPECT_GE(shelves, pieceShelves);
    // The shop as the designer laid it out: two shelf units, a cabin and a sink.
    EXPECT_EQ(level.furnitures.size(), 5u);
    EXPECT_EQ(shelfSpots, 2u);
    EXPECT_EQ(visitSpots, 2u);
    EXPECT_EQ(level.cashierSpots.size(), 1u);
  }
  static std::vector<std::string> Guids(const LevelController& level) {
    std::vector<std::string> out;
    for (auto& f : level.furnitures) out.push_back(f ? f->Id() : "");
    return out;
  }
};

TEST_F(LevelRegistries, HoldTheLiveSpotsAndShelvesAfterTheFirstAndALaterLaunch) {
  LevelController* level = BootLevel();
  ASSERT_NE(level, nullptr);
  {
    SCOPED_TRACE("first launch");
    CheckAll(*level);
  }
  const auto first = Guids(*level);
  for (auto& g : first) EXPECT_FALSE(LevelController::IsDesignerPieceId(g)) << g;
  EXPECT_EQ(Finish(), 0);

  level = BootLevel();
  ASSERT_NE(level, nullptr);
  {
    SCOPED_TRACE("later launch");
    CheckAll(*level);
  }
  EXPECT_EQ(Guids(*level), first) << "the same saved pieces come back";
  // The designer's originals are there, switched off, and in no registry.
  for (auto& p : level->initialFurniture) {
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->gameObject()->activeSelf());
  }
}

TEST_F(LevelRegistries, ReloadingTheLevelBuildsItAgainWithTheSamePieces) {
  LevelController* level = BootLevel();
  ASSERT_NE(level, nullptr);
  const auto pieces = Guids(*level);
  const uint64_t managerBefore = game::GameManager::Instance()->InstanceId();
  const uint64_t levelBefore = level->InstanceId();

  eng::LogCapture log;
  game::LevelManager::ReloadScene();
  session->Frame();  // the reload happens at the end of this frame
  ASSERT_TRUE(game::GameManager::HasInstance());
  EXPECT_NE(game::GameManager::Instance()->InstanceId(), managerBefore) << "a new GameManager";
  ASSERT_GE(FramesUntilGameplay(), 0);
  session->Frame();
  EXPECT_TRUE(log.Contains("Game State is : Ready"));
  EXPECT_TRUE(log.Contains("Game State is : Gameplay"));
  EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 0) << log.Joined();

  level = LevelController::Current();
  ASSERT_NE(level, nullptr);
  EXPECT_NE(level->InstanceId(), levelBefore) << "a new level";
  CheckAll(*level);
  EXPECT_EQ(Guids(*level), pieces);
  // Exactly one level and one manager: the old ones are gone.
  EXPECT_EQ(session->GetWorld().FindObjectsOfType<LevelController>().size(), 1u);
  EXPECT_EQ(session->GetWorld().FindObjectsOfType<game::GameManager>().size(), 1u);
  session->RunSeconds(1);
  EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 0) << log.Joined();
}

TEST_F(LevelRegistries, APieceAddedDuringPlayJoinsAndARemovedOneLeavesAtOnce) {
  LevelController* level = BootLevel();
  ASSERT_NE(level, nullptr);
  const size_t spots = level->marketShelfSpot.size(), shelves = level->productsShelves.size();
  eng::data::SpawnOptions o;
  o.parent = level->gameObject();
  eng::GameObject* go = eng::data::Spawn(session->GetWorld(), "ShelfUnitPaper", o);
  ASSERT_NE(go, nullptr);
  auto* piece = go->GetComponent<game::Furniture>();
  ASSERT_NE(piece, nullptr);
  piece->SetId("bought-shelf");
  level->NewFurnitureAdded(piece);
  level->FirstTimePlacedSaveFurniture(piece);
  const size_t pieceShelves = go->GetComponentsInChildren<game::ProductsShelf>().size();
  ASSERT_GT(pieceShelves, 0u);
  EXPECT_EQ(level->marketShelfSpot.size(), spots + 1);
  EXPECT_EQ(level->productsShelves.size(), shelves + pieceShelves);
  EXPECT_EQ(go->GetComponentInChildren<game::ProductsShelf>()->Id(), "0Shelfbought-shelf");
  session->Frame();

  // Sold: out of every registry before the frame ends.
  eng::Ref<eng::GameObject> sold(go);
  level->AFurnitureRemoved(piece);
  EXPECT_EQ(level->marketShelfSpot.size(), spots);
  EXPECT_EQ(level->productsShelves.size(), shelves);
  session->Frame();
  EXPECT_FALSE(sold) << "the piece is destroyed";
  CheckAll(*level);

  // A shelf unit switched off and on again leaves and comes back.
  auto* unit = level->marketShelfSpot.front()->gameObject()->parent();
  unit->SetActive(false);
  EXPECT_EQ(level->marketShelfSpot.size(), spots - 1);
  unit->SetActive(true);
  EXPECT_EQ(level->marketShelfSpot.size(), spots);
}

}  // namespace
