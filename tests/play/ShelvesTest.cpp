// The real level's goods: shelves stocked through their saves, their contents over restarts,
// the furniture made again from its save at every launch with its cuts in the navigation mesh,
// shoppers' lines people can reach, and no product ever left lying about.
#include <map>
#include <set>

#include "PlayFixture.h"
#include "ShelfStocking.h"
#include "engine/core/Transform.h"
#include "engine/data/JsonDoc.h"
#include "engine/data/PrefStore.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/ui/Graphic.h"
#include "game/store/MarketShelfPriceTag.h"
#include "game/store/MarketShelfSpot.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductShelfSoap.h"

namespace {

using eng::Vec3;
using game::LevelController;
using game::ProductObject;
using game::ProductsShelf;
using stocking::LevelShelf;

class ShelvesPlay : public PlayFixture {
 protected:
  eng::AppOptions Shop() const {
    auto o = Options();
    o.sets.emplace_back("IsTutorialCompleted", "1");
    return o;
  }
  LevelController* Launch(const eng::AppOptions& o) {
    Boot(o);
    EXPECT_GE(FramesUntilGameplay(), 0);
    session->RunSeconds(0.5);  // products have landed
    return LevelController::Current();
  }
  // The first launch: the pieces get their ids; returns the level's shelves.
  std::vector<LevelShelf> FirstLaunch() {
    Launch(Shop());
    auto shelves = stocking::LevelShelves();
    EXPECT_EQ(Finish(), 0);
    return shelves;
  }
  static std::vector<std::string> Ids(const ProductsShelf* s) {
    std::vector<std::string> out;
    if (s)
      for (auto* p : s->Products()) out.push_back(p->ID());
    return out;
  }
  static std::vector<eng::Vec2i> Slots(const ProductsShelf* s) {
    std::vector<eng::Vec2i> out;
    if (s)
      for (auto* p : s->Products()) out.push_back(p->MatrixCoordinate());
    return out;
  }
  // Every product in the world that is not going: on a shelf, and listed by that shelf.
  static void ExpectNothingLoose(eng::World& world) {
    for (auto* p : world.FindObjectsOfType<ProductObject>(true)) {
      if (p->gameObject()->IsDestroying()) continue;
      ProductsShelf* s = p->Shelf();
      ASSERT_NE(s, nullptr) << p->gameObject()->Path() << " lies about";
      auto listed = s->Products();
      EXPECT_NE(std::find(listed.begin(), listed.end(), p), listed.end()) << p->gameObject()->Path();
    }
  }
  static bool OnMesh(Vec3 p, float within) {
    eng::NavMeshHit hit;
    return eng::NavMesh::SamplePosition(p, &hit, within);
  }
  // A hand's breadth in front of a piece's face: open floor were the piece not cut out of the
  // mesh (its cut keeps people a body's width away).
  static Vec3 JustInFront(const game::Furniture& f) {
    const eng::nav::NavMeshObstacle* cut = f.navigationObstacles.front().Get();
    return f.transform()->position() + f.transform()->forward() * (cut->center.z + cut->size.z / 2 + 0.1f);
  }
  static game::Furniture* PieceOf(LevelController& level, const std::string& record) {
    for (auto& f : level.furnitures)
      if (f && f->Data() && f->Data()->ID == record) return f.Get();
    return nullptr;
  }
};

TEST_F(ShelvesPlay, ShelvesStockedThroughTheirSavesKeepTheirProductsInTheirSlotsOverRestarts) {
  auto shelves = FirstLaunch();
  const LevelShelf rolls = stocking::Find(shelves, "shelf_paper", 0);
  const LevelShelf soap = stocking::Find(shelves, "shelf_soap", 1);
  const LevelShelf toilet = stocking::Find(shelves, "cabin_classic", 0);
  const LevelShelf dispenser = stocking::Find(shelves, "sink_classic", 0);
  ASSERT_FALSE(rolls.id.empty());
  ASSERT_FALSE(soap.id.empty());
  ASSERT_FALSE(toilet.id.empty());
  ASSERT_FALSE(dispenser.id.empty());
  const std::vector<std::string> rollIds(10, "paper_everyday");
  const std::vector<std::string> soapIds = {"soap_meadow", "soap_meadow", "soap_meadow", "soap_meadow", "soap_meadow"};

  auto o = Shop();
  stocking::Stock(o, rolls.id, rollIds);
  stocking::Stock(o, soap.id, soapIds);
  stocking::Stock(o, toilet.id, {"toilet_classic"});
  stocking::Stock(o, dispenser.id, {"refill_meadow", "refill_meadow", "refill_meadow"});
  Launch(o);
  ProductsShelf* rollShelf = stocking::ShelfById(rolls.id);
  ASSERT_NE(rollShelf, nullptr);
  EXPECT_EQ(Ids(rollShelf), rollIds);
  EXPECT_EQ(Ids(stocking::ShelfById(soap.id)), soapIds);
  EXPECT_EQ(Ids(stocking::ShelfById(toilet.id)), std::vector<std::string>{"toilet_classic"});
  auto* soapDispenser = dynamic_cast<game::ProductShelfSoap*>(stocking::ShelfById(dispenser.id));
  ASSERT_NE(soapDispenser, nullptr);
  EXPECT_EQ(soapDispenser->GetProductsCount(), 3);
  EXPECT_FLOAT_EQ(soapDispenser->FillLevel(), 0.75f);

  // The rolls stand on their board, inside the unit, at arm's length in front of a shopper.
  const Vec3 unit = rollShelf->GetComponentInParent<game::Furniture>()->transform()->position();
  const float board = rollShelf->transform()->position().y;
  for (auto* p : rollShelf->Products()) {
    const Vec3 at = p->transform()->position();
    EXPECT_NEAR(at.y, board, 0.01f) << "on the board";
    EXPECT_LT(std::hypot(at.x - unit.x, at.z - unit.z), 0.8f) << "inside the unit";
  }
  // Its price tag shows the rolls' price.
  auto* tag = rollShelf->GetComponentInChildren<game::MarketShelfPriceTag>();
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->priceText->text, "$2.00");

  // Shoppers take two from the middle of the row: the gaps stay where they are.
  ProductsShelf* basket = session->GetWorld().CreateObject("Basket")->AddComponent<ProductsShelf>();
  basket->spaceMatrixSize = {4, 1};
  basket->InitializeSpaceMatrix();
  ASSERT_TRUE(basket->TryToAddAProduct(rollShelf->Products()[3]));
  ASSERT_TRUE(basket->TryToAddAProduct(rollShelf->Products()[5]));
  const auto ids = Ids(rollShelf);
  const auto slots = Slots(rollShelf);
  ASSERT_EQ(ids.size(), 8u);
  EXPECT_EQ(Finish(), 0);

  Launch(Shop());
  EXPECT_EQ(Ids(stocking::ShelfById(rolls.id)), ids);
  EXPECT_EQ(Slots(stocking::ShelfById(rolls.id)), slots);
  EXPECT_EQ(Ids(stocking::ShelfById(soap.id)), soapIds);
  ExpectNothingLoose(session->GetWorld());
}

TEST_F(ShelvesPlay, TheFurnitureIsMadeFromItsSaveAtEveryLaunchAndCutsTheMeshWhereItStands) {
  // First launch: the designer's pieces become saved pieces at the designer's places.
  LevelController* level = Launch(Shop());
  ASSERT_NE(level, nullptr);
  std::map<std::string, std::pair<Vec3, float>> designed;  // record -> place, yaw
  for (auto& p : level->initialFurniture) EXPECT_FALSE(p) << "the designer's originals are gone";
  ASSERT_EQ(level->CurrentFurnitures.size(), 5u);
  ASSERT_EQ(level->furnitures.size(), 5u);
  std::set<std::string> guids;
  for (auto& f : level->furnitures) {
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->IsLoadedFurniture());
    guids.insert(f->Id());
    designed[f->Data()->ID] = {f->transform()->position(), eng::math::Yaw(f->transform()->rotation())};
  }
  EXPECT_EQ(guids.size(), 5u);
  EXPECT_EQ(designed.count("shelf_paper") + designed.count("shelf_soap") + designed.count("cabin_classic") +
                designed.count("sink_classic") + designed.count("trash_can"),
            5u);
  EXPECT_NEAR(designed["shelf_paper"].first.z, 4.6f, 0.2f) << "against the wall, as designed";

  // Every solid piece cuts the mesh where it stands: no one walks up against its face, while a
  // step further out is floor.
  for (auto& f : level->furnitures) {
    SCOPED_TRACE(f->Data()->ID);
    ASSERT_FALSE(f->navigationObstacles.empty());
    const Vec3 face = JustInFront(*f);
    EXPECT_FALSE(OnMesh(face, 0.1f)) << "people would walk into it";
    EXPECT_TRUE(OnMesh(face + f->transform()->forward() * 0.4f, 0.1f));
  }
  game::Furniture* rolls = PieceOf(*level, "shelf_paper");
  ASSERT_NE(rolls, nullptr);
  const std::string rollsId = rolls->Id();

  // The player moves the roll shelf along the wall (as placement saves it); people walk where it
  // stood and round it where it is now.
  const Vec3 oldFace = JustInFront(*rolls);
  const Vec3 moved = rolls->transform()->position() + Vec3(1.8f, 0, 0);
  rolls->transform()->SetPosition(moved);
  rolls->SetSavedPosition(moved);
  rolls->SetSavedRotationValue(designed["shelf_paper"].second);
  session->RunSeconds(1.5);
  EXPECT_TRUE(OnMesh(oldFace, 0.1f)) << "its old place is open";
  EXPECT_FALSE(OnMesh(JustInFront(*rolls), 0.1f)) << "its new place is cut out";
  EXPECT_EQ(Finish(), 0);

  // A later launch: the same pieces from the save, the moved one where it was put.
  level = Launch(Shop());
  ASSERT_NE(level, nullptr);
  for (auto& p : level->initialFurniture) {
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->gameObject()->activeSelf()) << "the designer's originals are switched off";
  }
  ASSERT_EQ(level->furnitures.size(), 5u);
  for (auto& f : level->furnitures) {
    SCOPED_TRACE(f->Data()->ID);
    EXPECT_TRUE(guids.count(f->Id()));
    const Vec3 want = f->Id() == rollsId ? moved : designed[f->Data()->ID].first;
    EXPECT_LT(glm::distance(f->transform()->position(), want), 1e-3f);
    EXPECT_NEAR(eng::math::Yaw(f->transform()->rotation()), designed[f->Data()->ID].second, 0.01f);
    EXPECT_FALSE(OnMesh(JustInFront(*f), 0.1f));
  }
  EXPECT_TRUE(OnMesh(oldFace, 0.1f));

  // The store holds the saves of the saved pieces' shelves only: no shelf without an id, nor a
  // switched-off designer piece, ever wrote one.
  for (auto& [key, value] : eng::data::Prefs().All()) {
    if (key.size() < 5 || key.compare(key.size() - 5, 5, "_Save") != 0) continue;
    const auto at = key.find("Shelf");
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_TRUE(guids.count(key.substr(at + 5, key.size() - 5 - at - 5))) << key;
  }
}

TEST_F(ShelvesPlay, NoProductIsEverLeftLyingAbout) {
  auto shelves = FirstLaunch();
  const LevelShelf board = stocking::Find(shelves, "shelf_paper", 2);
  const LevelShelf holder = stocking::Find(shelves, "cabin_classic", 1);
  ASSERT_GT(board.capacity, 0);
  auto o = Shop();
  // More than fit, a record the catalog no longer has, soap on a board that holds one record.
  std::vector<std::string> tooMany(size_t(board.capacity) + 5, "paper_soft_touch");
  tooMany.insert(tooMany.begin() + 2, "paper_discontinued");
  tooMany.insert(tooMany.begin() + 4, "soap_meadow");
  stocking::Stock(o, board.id, tooMany);
  stocking::Stock(o, holder.id, std::vector<std::string>(5, "paper_everyday"));
  LevelController* level = Launch(o);
  ASSERT_NE(level, nullptr);
  eng::World& world = session->GetWorld();
  EXPECT_EQ(stocking::ShelfById(board.id)->GetProductsCount(), board.capacity);
  EXPECT_EQ(Ids(stocking::ShelfById(holder.id)),
            (std::vector<std::string>{"paper_everyday", "paper_everyday", "paper_everyday"}));
  ExpectNothingLoose(world);

  // A shopper whose basket fills up takes no more off the shelf.
  game::MarketShelfSpot* spot = nullptr;
  for (auto& s : level->marketShelfSpot)
    if (s && std::find(s->shelves.begin(), s->shelves.end(), eng::Ref<ProductsShelf>(stocking::ShelfById(board.id))) !=
                 s->shelves.end())
      spot = s.Get();
  ASSERT_NE(spot, nullptr);
  ProductsShelf* basket = world.CreateObject("Basket")->AddComponent<ProductsShelf>();
  basket->spaceMatrixSize = {2, 1};
  basket->InitializeSpaceMatrix();
  const int before = spot->GetProductsCount();
  int taken = 0;
  for (int i = 0; i < 4; ++i)
    if (spot->TakeRandomProductInto(*basket)) ++taken;
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(spot->GetProductsCount(), before - 2);
  ExpectNothingLoose(world);

  // A unit sold off takes its products with it.
  game::Furniture* unit = PieceOf(*level, "shelf_paper");
  ASSERT_NE(unit, nullptr);
  level->AFurnitureRemoved(unit);
  session->Frame();
  ExpectNothingLoose(world);
  EXPECT_EQ(world.FindObjectsOfType<ProductObject>(true).size(), size_t(basket->GetProductsCount() + 3));
}

TEST_F(ShelvesPlay, ShoppersCanReachEveryPlaceInTheShelfLines) {
  LevelController* level = Launch(Shop());
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->marketShelfSpot.size(), 2u);
  const Vec3 door = level->storeEnterPoint->position();
  for (auto& ref : level->marketShelfSpot) {
    game::MarketShelfSpot* spot = ref.Get();
    SCOPED_TRACE(spot->gameObject()->Path());
    game::Furniture* piece = spot->GetComponentInParent<game::Furniture>();
    ASSERT_NE(piece, nullptr);
    // Its shelves are its own unit's, every one of them.
    EXPECT_EQ(spot->shelves.size(), piece->GetProductsShelves().size());
    for (auto& s : spot->shelves) EXPECT_EQ(s->GetComponentInParent<game::Furniture>(), piece);
    game::MarketShelfLine* line = spot->ShelfLine();
    ASSERT_NE(line, nullptr);
    ASSERT_GE(line->linePoints.size(), 2u);
    float last = 0;
    for (auto& point : line->linePoints) {
      const Vec3 p = point->position();
      eng::NavMeshHit hit;
      ASSERT_TRUE(eng::NavMesh::SamplePosition(p, &hit, 0.1f)) << "a place off the floor";
      eng::NavMeshPath path;
      eng::NavMesh::CalculatePath(door, hit.position, eng::NavMesh::AllAreas, &path);
      EXPECT_EQ(path.status, eng::NavMeshPathStatus::PathComplete);
      // Each place further from the shelves than the one before, the first at arm's length.
      const float d = glm::distance(Vec3(p.x, 0, p.z), Vec3(piece->transform()->position().x, 0,
                                                            piece->transform()->position().z));
      if (point == line->linePoints.front()) {
        EXPECT_LT(d, 1.2f);
      }
      EXPECT_GT(d, last);
      last = d;
      // Facing the shelves.
      EXPECT_LT(glm::dot(point->forward(), piece->transform()->forward()), -0.99f);
    }
  }
}

TEST_F(ShelvesPlay, TheDumpListsTheShelvesAndTheCatalog) {
  auto shelves = FirstLaunch();
  const LevelShelf rolls = stocking::Find(shelves, "shelf_paper", 0);
  auto o = Shop();
  stocking::Stock(o, rolls.id, {"paper_everyday", "paper_everyday"});
  o.dumpState = (dataDir / "dump.json").string();
  Launch(o);
  EXPECT_EQ(Finish(), 0);
  auto dump = ReadJson(dataDir / "dump.json");
  ASSERT_TRUE(dump["shelves"].is_array());
  ASSERT_EQ(dump["shelves"].size(), shelves.size());
  const std::set<std::string> keys = {"id", "furniture", "isToiletShelf", "isSoapShelf", "products", "capacity"};
  int toilets = 0, soaps = 0;
  for (auto& s : dump["shelves"]) {
    std::set<std::string> have;
    for (auto& [k, v] : s.items()) have.insert(k);
    EXPECT_EQ(have, keys);
    if (s["id"] == rolls.id) {
      EXPECT_EQ(s["furniture"], "shelf_paper");
      EXPECT_EQ(s["products"], eng::Json({"paper_everyday", "paper_everyday"}));
      EXPECT_EQ(s["capacity"], rolls.capacity);
    }
    toilets += s["isToiletShelf"].get<bool>();
    soaps += s["isSoapShelf"].get<bool>();
  }
  EXPECT_EQ(toilets, 1);
  EXPECT_EQ(soaps, 1);

  ASSERT_TRUE(dump["catalog"]["products"].is_array());
  std::map<std::string, eng::Json> products;
  for (auto& p : dump["catalog"]["products"]) products[p["ID"].get<std::string>()] = p;
  ASSERT_TRUE(products.count("paper_everyday"));
  EXPECT_EQ(products["paper_everyday"]["Type"], "ToiletPaper");
  EXPECT_EQ(products["paper_everyday"]["IsUnlocked"], true);
  EXPECT_FLOAT_EQ(products["paper_everyday"]["Price"].get<float>(), 2.f);
  EXPECT_EQ(products["refill_meadow"]["Type"], "Soap");
  EXPECT_EQ(products["toilet_classic"]["Type"], "Toilet");
  EXPECT_EQ(products["Sink"]["Type"], "Sink");
  EXPECT_EQ(products["paper_bamboo_cloud"]["IsUnlocked"], false);
}

}  // namespace
