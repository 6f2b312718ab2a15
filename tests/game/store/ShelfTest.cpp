// Shelves on their own: where products go, how they hop there, what a shelf saves and loads,
// the soap dispenser, shelf spots and price tags. Products and records are made in code; the
// loading cases write a small catalog of their own.
#include <deque>
#include <optional>

#include "../core/Fixture.h"
#include "engine/core/Transform.h"
#include "engine/data/JsonDoc.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/ui/Graphic.h"
#include "game/characters/Character.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/store/MarketShelfPriceTag.h"
#include "game/store/MarketShelfSpot.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductShelfSoap.h"
#include "game/store/ProductsShelf.h"
#include "game/store/ShelfHooks.h"

using game::ProductData;
using game::ProductObject;
using game::ProductsShelf;
using eng::Vec2i;
using eng::Vec3;

namespace {

// Drives shelves through their public calls and compares slots, local positions, parents, live
// products and stored documents with expected values. The fixture makes records, shelves and
// products in code, while WriteCatalog supplies the files and the catalog manager that loading
// needs to turn saved ids back into products. A shelf from Shelf has no id until a test calls
// Initialize, which ties it to a key in the store and loads from it. Destruction and hops take
// effect over frames, so tests run frames before looking at either result. The price tag tests
// extend the same fixture.
class Shelves : public ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    MakeWorld();
  }
  // Returns a pointer into records_, which stays valid as more records are added and lasts as long
  // as the fixture. These records are not in the catalog, so a test that reloads products by id
  // takes its records from there instead.
  ProductData* Record(const std::string& id, float price = 2, game::ProductTypes type = game::ProductTypes::ToiletPaper) {
    auto& r = records_.emplace_back();
    r.ID = id;
    r.sellPrice = price;
    r.Type = type;
    return &r;
  }
  // A shelf whose slot (0, 0) is at (0.1, 0.2, 0.3) turned 90 degrees, slots 0.5 apart across
  // and 0.25 into the depth. No id: it lives in memory only.
  ProductsShelf* Shelf(Vec2i size, bool zSpace = false, const std::string& name = "Shelf") {
    eng::GameObject* go = world().CreateObject(name);
    go->transform()->SetPosition({5, 0, 0});
    eng::GameObject* point = world().CreateObject("FirstProductPoint", go);
    point->transform()->SetLocalPosition({0.1f, 0.2f, 0.3f});
    point->transform()->SetLocalRotation(glm::angleAxis(glm::radians(90.f), Vec3(0, 1, 0)));
    auto* s = go->AddComponent<ProductsShelf>();
    s->firstProductPoint = eng::Ref<eng::Transform>(point->transform());
    s->spaceMatrixSize = size;
    s->offsetBetweenMatrixSpaces = {0.5f, 0.25f};
    s->IsZSpace = zSpace;
    // The grid is built from the settings above, so it comes after them. A shelf resized later
    // would need this call again.
    s->InitializeSpaceMatrix();
    return s;
  }
  ProductObject* Product(ProductData* record, Vec2i area = {1, 1}) {
    eng::GameObject* go = world().CreateObject("Product " + record->ID);
    // Away from the shelf and without a parent, so a test can tell whether a refused product was
    // moved.
    go->transform()->SetPosition({0, 1, -2});
    auto* p = go->AddComponent<ProductObject>();
    p->data = eng::RecordRef<ProductData>{record};
    p->matrixAreaOnShelf = area;
    return p;
  }
  // Products in the world that are not being destroyed.
  size_t LiveProducts() {
    // Objects already marked for destruction can still be found in the world, so they are left out
    // of the count.
    size_t n = 0;
    for (auto* p : world().FindObjectsOfType<ProductObject>(true))
      if (!p->gameObject()->IsDestroying()) ++n;
    return n;
  }
  // Counts 60 frames to the second and adds one so that a motion of exactly this length is
  // finished: 0.3 seconds runs 19 frames.
  void Seconds(float s) { Frames(int(s * 60) + 1); }

  // A tiny catalog: rolls "a" and "b" (goods), toilet "seat" (furniture folder).
  void WriteCatalog() {
    // Each record names its template and each template points back to its record by path, so the
    // ids, file names and both references have to change together.
    for (const char* id : {"a", "b"})
      Write(std::string("catalog/ProductDatas/") + id + ".json",
            std::string(R"({"type":"ProductData","ID":")") + id + R"(","Template":"Prod_)" + id + R"(","sellPrice":2})");
    Write("catalog/FurnitureDatas/seat.json", R"({"type":"ProductData","ID":"seat","Type":1,"Template":"Prod_seat"})");
    for (const char* id : {"a", "b", "seat"})
      Write(std::string("templates/Prod_") + id + ".json",
            std::string(R"({"name":"Prod_)") + id + R"(","components":[{"type":")" +
                (std::string(id) == "seat" ? "ProductObjectToilet" : "ProductObject") + R"(","data":"catalog/)" +
                (std::string(id) == "seat" ? "FurnitureDatas/" : "ProductDatas/") + id + R"("}]})");
    // Added once the files are written, so that the manager can find them whenever it reads the
    // catalog.
    world().CreateObject("Catalog")->AddComponent<game::GlobalCatalogManager>();
  }
  std::vector<std::string> Ids(const ProductsShelf* s) {
    std::vector<std::string> out;
    for (auto* p : s->Products()) out.push_back(p->ID());
    return out;
  }
  std::vector<Vec2i> Slots(const ProductsShelf* s) {
    std::vector<Vec2i> out;
    for (auto* p : s->Products()) out.push_back(p->MatrixCoordinate());
    return out;
  }
  // A deque keeps its elements in place when it grows at the end; a vector could move them and
  // leave the products' record pointers dangling.
  std::deque<ProductData> records_;
};

// ---- slots ---------------------------------------------------------------------------------

struct SlotStep {
  enum Op { Add, Remove } op = Add;
  int record = 0;          // Add: which record (0 "a", 1 "b")
  Vec2i area{1, 1};        // Add: slots it takes
  int which = 0;           // Remove: index among the products added so far
  std::optional<Vec2i> at;  // Add: the slot it lands in; none: refused
};
// One grid and the steps played on it in order. Each step starts from the state the earlier ones
// left, so inserting or dropping a step changes what the later ones should expect.
struct SlotCase {
  const char* name;
  Vec2i grid;
  bool oneRecord;
  std::vector<SlotStep> steps;
};

SlotStep Add(Vec2i at, Vec2i area = {1, 1}, int record = 0) { return {SlotStep::Add, record, area, 0, at}; }
SlotStep Refused(Vec2i area = {1, 1}, int record = 0) { return {SlotStep::Add, record, area, 0, std::nullopt}; }
// The number is the index of the step that added the product, counted over all the case's steps,
// refusals and removals included. In the one-record case Remove(2) takes out the product of the
// third step, which is the second one accepted.
SlotStep Remove(int which) { return {SlotStep::Remove, 0, {1, 1}, which, std::nullopt}; }

// Plays add and remove steps and checks the slot of each accepted product. In the wide case,
// removing from (0, 0) and (2, 0) leaves two free slots that do not touch, so the 2 x 1 product
// goes to (0, 1). Single products then fill (0, 0), (2, 0) and (2, 1), in the order of the search.
TEST_F(Shelves, ProductsTakeTheFirstFreeAreaRowByRow) {
  const std::vector<SlotCase> cases = {
      {"a 3 x 2 shelf fills its first row, then its second, then refuses", {3, 2}, false,
       {Add({0, 0}), Add({1, 0}), Add({2, 0}), Add({0, 1}), Add({1, 1}), Add({2, 1}), Refused()}},
      {"a wide product goes where two free slots side by side are", {3, 2}, false,
       {Add({0, 0}), Add({1, 0}), Add({2, 0}), Remove(0), Remove(2), Add({0, 1}, {2, 1}), Add({0, 0}),
        Add({2, 0}), Add({2, 1}), Refused()}},
      {"removing frees exactly its area for the next one", {2, 2}, false,
       {Add({0, 0}, {2, 1}), Add({0, 1}), Remove(0), Add({0, 0}), Add({1, 0}), Add({1, 1}), Refused()}},
      {"a deep product needs two rows", {2, 2}, false, {Add({0, 0}, {1, 2}), Add({1, 0}, {1, 2}), Refused({1, 1})}},
      {"a product bigger than the grid never fits", {2, 1}, false, {Refused({1, 2}), Refused({3, 1}), Add({0, 0}, {2, 1})}},
      {"a one-record shelf takes another record only once empty", {3, 1}, true,
       {Add({0, 0}, {1, 1}, 0), Refused({1, 1}, 1), Add({1, 0}, {1, 1}, 0), Remove(0), Refused({1, 1}, 1), Remove(2),
        Add({0, 0}, {1, 1}, 1)}},
  };
  // In the order that SlotStep::record indexes: 0 is "a", 1 is "b".
  ProductData* recs[] = {Record("a"), Record("b")};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProductsShelf* s = Shelf(c.grid);
    s->isForOnlyOneTypeProduct = c.oneRecord;
    std::vector<ProductObject*> added;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const SlotStep& st = c.steps[i];
      if (st.op == SlotStep::Remove) {
        s->RemoveTargetProduct(added[size_t(st.which)], true);
        // Keeps `added` as long as the number of steps played, so that the indices given to Remove
        // stay right.
        added.push_back(nullptr);
        continue;
      }
      ProductObject* p = Product(recs[st.record], st.area);
      // Kept so that a refusal can be shown to have left the product untouched.
      const Vec3 before = p->transform()->position();
      const bool took = s->TryToAddAProduct(p);
      // An assertion, because after a wrong answer the grid no longer matches the remaining steps
      // and their failures would mean nothing.
      ASSERT_EQ(took, st.at.has_value());
      if (took) {
        EXPECT_EQ(p->MatrixCoordinate(), *st.at);
        EXPECT_EQ(p->Shelf(), s);
      } else {
        // A refused product stays where it was, on no shelf.
        EXPECT_EQ(p->Shelf(), nullptr);
        EXPECT_EQ(p->transform()->parent(), nullptr);
        EXPECT_EQ(p->transform()->position(), before);
      }
      added.push_back(took ? p : nullptr);
    }
    world().Destroy(s->gameObject());
    Frames(1);
  }
}

// Checks the hop and the landing place. On the 4 x 2 grid the third product is in slot (2, 0), at
// x = 0.1 + 2 * 0.5 = 1.1, and the fifth starts the second row, at z = 0.3 + 0.25 = 0.55. A
// product over two slots stands midway: x = 0.1 + 0.5 / 2 = 0.35 when wide, z = 0.3 + 0.25 / 2 =
// 0.425 when deep.
TEST_F(Shelves, AProductHopsIntoItsSlotBelowTheFirstPointsParent) {
  struct Case {
    const char* name;
    bool zSpace;
    Vec2i area;
    int count;      // products added; the last one is looked at
    Vec3 expected;  // its local position once it has landed
  };
  // Slot (0, 0) at (0.1, 0.2, 0.3); 0.5 across, 0.25 into the depth (or upwards).
  const std::vector<Case> cases = {
      {"third of a row", false, {1, 1}, 3, {1.1f, 0.2f, 0.3f}},
      {"first of the second row", false, {1, 1}, 5, {0.1f, 0.2f, 0.55f}},
      {"a wide one stands between its two slots", false, {2, 1}, 1, {0.35f, 0.2f, 0.3f}},
      {"a deep one stands between its two rows", false, {1, 2}, 1, {0.1f, 0.2f, 0.425f}},
      {"stacked rows go upwards", true, {1, 1}, 5, {0.1f, 0.75f, 0.3f}},
  };
  ProductData* rec = Record("a");
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProductsShelf* s = Shelf({4, 2}, c.zSpace);
    ProductObject* p = nullptr;
    for (int i = 0; i < c.count; ++i) {
      p = Product(rec, c.area);
      ASSERT_TRUE(s->TryToAddAProduct(p));
    }
    // The product becomes a sibling of the first point, which is why its local position can be
    // compared with the point's own numbers.
    EXPECT_EQ(p->transform()->parent(), s->transform());
    Frames(8);  // part way: the hop is up in the air
    // At this moment the product must be clearly above its final height, so a straight slide or an
    // instant jump into the slot would fail.
    EXPECT_GT(p->transform()->localPosition().y, c.expected.y + 0.3f);
    Seconds(0.3f);
    const Vec3 at = p->transform()->localPosition();
    EXPECT_NEAR(at.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(at.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(at.z, c.expected.z, 1e-4f);
    const float yaw = eng::math::Yaw(p->transform()->localRotation());
    // Adding 360 before the remainder brings a negative yaw into the range from 0 to 360, so -270
    // also counts as 90.
    EXPECT_NEAR(std::fmod(yaw + 360.f, 360.f), 90.f, 0.01f) << "turned like the first slot";
    world().Destroy(s->gameObject());
    Frames(1);
  }
}

TEST_F(Shelves, AProductStandsOnOneShelfAtATime) {
  ProductData* rec = Record("a");
  ProductsShelf* from = Shelf({2, 1}, false, "From");
  ProductsShelf* to = Shelf({1, 1}, false, "To");
  ProductObject* p = Product(rec);
  ProductObject* q = Product(rec);
  ASSERT_TRUE(from->TryToAddAProduct(p));
  ASSERT_TRUE(from->TryToAddAProduct(q));
  // Offering a product to the shelf it already stands on is refused and must not give it a second
  // slot; the count stays at 2.
  EXPECT_FALSE(from->TryToAddAProduct(p)) << "already there";
  EXPECT_EQ(from->GetProductsCount(), 2);

  // Moving one takes it off the first shelf; the second, full, refuses the other, which stays.
  ASSERT_TRUE(to->TryToAddAProduct(p));
  EXPECT_EQ(from->Products(), std::vector<ProductObject*>{q});
  // SlotAt gives 0 for a free slot.
  EXPECT_EQ(from->SlotAt({0, 0}), 0) << "its slot is free again";
  EXPECT_EQ(to->Products(), std::vector<ProductObject*>{p});
  EXPECT_EQ(p->transform()->parent(), to->transform());
  // CanTake gives the answer without moving anything; the real attempt after it must agree and
  // leave q on its old shelf, with its old parent.
  EXPECT_FALSE(to->CanTake(q));
  EXPECT_FALSE(to->TryToAddAProduct(q));
  EXPECT_EQ(q->Shelf(), from);
  EXPECT_EQ(q->transform()->parent(), from->transform());

  // Moving one in mid-hop: it lands on the new shelf, not the old slot.
  ProductsShelf* third = Shelf({1, 1}, false, "Third");
  // No frames have run since q was added, so five frames leave it in the air on its way to the
  // first shelf's slot. The new hop has to replace that one, or q would end up at the old target.
  Frames(5);
  ASSERT_TRUE(third->TryToAddAProduct(q));
  Seconds(0.3f);
  EXPECT_EQ(q->transform()->parent(), third->transform());
  EXPECT_NEAR(glm::distance(q->transform()->localPosition(), Vec3(0.1f, 0.2f, 0.3f)), 0.f, 1e-4f);
}

TEST_F(Shelves, ADestroyedShelfTakesItsProductsWithIt) {
  ProductData* rec = Record("a");
  ProductsShelf* s = Shelf({3, 1});
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(s->TryToAddAProduct(Product(rec)));
  // Even one that was moved below something else meanwhile.
  eng::GameObject* elsewhere = world().CreateObject("Elsewhere");
  // The middle product is no longer below the shelf, so destroying the shelf's children alone
  // would leave one alive. The shelf has to go through its own product list.
  s->Products()[1]->transform()->SetParent(elsewhere->transform());
  ASSERT_EQ(LiveProducts(), 3u);
  world().Destroy(s->gameObject());
  Frames(1);
  EXPECT_EQ(LiveProducts(), 0u);
}

// Fills a dispenser one refill at a time and then empties it again, checking the animator value,
// the liquid's height and the colour. The level is the share of slots in use, except that a full
// dispenser gives 0.99 instead of 1.
TEST_F(Shelves, ASoapDispenserCountsRefillsAndShowsHowFullItIs) {
  ProductData* meadow = Record("meadow", 1, game::ProductTypes::Soap);
  meadow->SoapMaterial = {0.5f, 0.8f, 0.4f, 1};
  ProductData* citrus = Record("citrus", 1, game::ProductTypes::Soap);
  citrus->SoapMaterial = {1, 0.8f, 0.2f, 1};
  eng::GameObject* go = world().CreateObject("Dispenser");
  // Inactive until the rig and the dispenser have their references, so activation finds them set.
  go->SetActive(false);
  eng::GameObject* liquid = world().CreateObject("Liquid", go);
  auto* liquidMesh = liquid->AddComponent<eng::MeshRenderer>();
  // The full height is 2, which differs from 1 so that a level written straight into the scale,
  // without the starting height, would fail.
  liquid->transform()->SetLocalScale({1, 2, 1});
  auto* animator = go->AddComponent<eng::Animator>();
  auto* rig = go->AddComponent<game::FillLevelRig>();
  rig->liquid = eng::Ref<eng::Transform>(liquid->transform());
  auto* soap = go->AddComponent<game::ProductShelfSoap>();
  // A 1 x 4 grid gives a capacity of 4, so each refill adds a quarter.
  soap->spaceMatrixSize = {1, 4};
  soap->soapAnimator = eng::Ref<eng::Animator>(animator);
  soap->SoapMatRenderer = eng::Ref<eng::MeshRenderer>(liquidMesh);
  go->SetActive(true);
  soap->InitializeSpaceMatrix();
  Frames(1);
  EXPECT_FALSE(liquid->activeSelf()) << "an empty dispenser shows no liquid";

  const float levels[] = {0.25f, 0.5f, 0.75f, 0.99f};
  std::vector<ProductObject*> refills;
  for (int i = 0; i < 4; ++i) {
    // The fourth refill has the other colour, which shows that the liquid takes the colour of the
    // latest one and does not keep the first.
    ProductObject* r = Product(i == 3 ? citrus : meadow);
    ASSERT_TRUE(soap->TryToAddAProduct(r)) << i;
    refills.push_back(r);
    Frames(1);
    EXPECT_FLOAT_EQ(animator->GetFloat("MotionTime"), levels[i]) << i;
    EXPECT_FLOAT_EQ(soap->FillLevel(), levels[i]);
    // The starting height times the level: 2 * 0.25 = 0.5 after the first refill and 2 * 0.99 =
    // 1.98 when full.
    EXPECT_NEAR(liquid->transform()->localScale().y, 2 * levels[i], 1e-5f) << "the liquid rises";
    EXPECT_FALSE(r->gameObject()->activeSelf()) << "poured in";
  }
  EXPECT_TRUE(soap->IsFull());
  EXPECT_EQ(soap->Capacity(), 4);
  EXPECT_FALSE(soap->TryToAddAProduct(Product(meadow))) << "a fifth refill does not fit";
  EXPECT_EQ(liquidMesh->color, citrus->SoapMaterial) << "the last refill's colour";

  // Three of four refills left give 0.75, and two left give 0.5. The second value is read without
  // running a frame, so a removal has to update the animator at once.
  soap->RemoveTargetProduct(refills[0], true);
  Frames(1);
  EXPECT_FLOAT_EQ(animator->GetFloat("MotionTime"), 0.75f);
  // One handed back whole shows again.
  soap->RemoveTargetProduct(refills[1], false);
  EXPECT_TRUE(refills[1]->gameObject()->activeSelf());
  EXPECT_EQ(refills[1]->Shelf(), nullptr);
  EXPECT_FLOAT_EQ(animator->GetFloat("MotionTime"), 0.5f);
}

// ---- save and load -----------------------------------------------------------------------

TEST_F(Shelves, AShelfWithoutAnIdNeverReadsOrWritesTheStore) {
  WriteCatalog();
  auto& prefs = eng::data::Prefs();
  // What shelves without an id would once have shared.
  const std::string shared = R"({"ProductIDs":["a","a","a"]})";
  // Both keys hold a list that would load three products, so a shelf that read either of them
  // would not stay empty.
  prefs.SetString("_Save", shared);
  prefs.SetString("0Shelf_Save", shared);
  // A copy of the whole store, so a write under any key shows up in the final comparison, not just
  // one under the two keys above.
  const auto before = prefs.All();

  ProductsShelf* s = Shelf({3, 1});
  EXPECT_FALSE(s->IsProductAvaible()) << "nothing is loaded from a key it has no claim to";
  s->Load();
  EXPECT_EQ(s->GetProductsCount(), 0);
  ProductData* rec = Record("a");
  ASSERT_TRUE(s->TryToAddAProduct(Product(rec)));
  ASSERT_TRUE(s->TryToAddAProduct(Product(rec)));
  // Adding, taking the first, destroying the last and an explicit Save all run on this shelf,
  // since any of them could be the one that writes.
  s->GetFirstProduct(true);
  s->DestroyLastProduct();
  s->Save();
  EXPECT_EQ(prefs.All(), before);
}

// Loads one document per case into a 3 x 2 shelf. A saved slot is used when it is on the grid:
// with [7,0] and [1,0], "a" falls back on the search and gets (0, 0) while "b" keeps (1, 0). If
// the two lists differ in length, the slots are dropped altogether. Entries that name no record,
// such as "gone" or the number 7, take no slot.
TEST_F(Shelves, SavedContentsComeBackInTheirOrderAndSlots) {
  WriteCatalog();
  struct Case {
    const char* name;
    std::string document;
    std::vector<std::string> ids;
    std::vector<Vec2i> slots;
  };
  const std::vector<Case> cases = {
      {"ids only: placed by the search", R"({"ProductIDs":["a","b","a"]})", {"a", "b", "a"}, {{0, 0}, {1, 0}, {2, 0}}},
      {"saved slots keep the gaps", R"({"ProductIDs":["b","a"],"Slots":[[2,0],[0,1]]})", {"b", "a"}, {{2, 0}, {0, 1}}},
      {"a slot off the grid falls back on the search", R"({"ProductIDs":["a","b"],"Slots":[[7,0],[1,0]]})",
       {"a", "b"}, {{0, 0}, {1, 0}}},
      {"slots that do not match the ids are ignored", R"({"ProductIDs":["a","b"],"Slots":[[2,1]]})", {"a", "b"},
       {{0, 0}, {1, 0}}},
      {"unknown records are skipped", R"({"ProductIDs":["gone","a",7,"b"]})", {"a", "b"}, {{0, 0}, {1, 0}}},
      {"more than it holds: the rest are not left lying about", R"({"ProductIDs":["a","a","a","a","a","a","a","a"]})",
       {"a", "a", "a", "a", "a", "a"}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {"a damaged document loads empty", R"({"ProductIDs":["a",)", {}, {}},
      {"another shape loads empty", R"(["a","b"])", {}, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The key is the id given to Initialize followed by "_Save", and it has to be filled before
    // that call, which does the loading.
    eng::data::Prefs().SetString("0Shelfpiece_Save", c.document);
    ProductsShelf* s = Shelf({3, 2});
    int changes = 0;
    // Subscribed before Initialize, so the notice sent during loading is counted. One notice per
    // product would give 3 in the first case.
    auto sub = s->OnShelfStatusChanged.Subscribe([&] { ++changes; });
    s->Initialize("0Shelfpiece");
    EXPECT_TRUE(s->IsLoaded());
    EXPECT_EQ(changes, 1) << "loading tells its listeners once";
    EXPECT_EQ(Ids(s), c.ids);
    EXPECT_EQ(Slots(s), c.slots);
    Frames(1);
    // Counts the whole world, not just the shelf: of eight saved products six fit, and the other
    // two must not remain as loose objects.
    EXPECT_EQ(LiveProducts(), c.ids.size());
    world().Destroy(s->gameObject());
    Frames(1);
  }
}

TEST_F(Shelves, EveryChangeSavesTheWholeListAndARestartBringsItBack) {
  WriteCatalog();
  // The records come from the catalog because the second shelf finds its products there by their
  // saved ids.
  auto* catalog = game::GlobalCatalogManager::Instance();
  ProductData* a = catalog->FindProduct("a");
  ProductData* b = catalog->FindProduct("b");
  ProductsShelf* s = Shelf({3, 2});
  s->Initialize("1Shelfpiece");
  for (ProductData* r : {a, b, a, b}) ASSERT_TRUE(s->TryToAddAProduct(Product(r)));
  // The four products stand at (0, 0), (1, 0), (2, 0) and (0, 1). Taking out the second leaves a,
  // a, b with a hole, which a reload that only searched for free slots would close up.
  s->RemoveTargetProduct(s->Products()[1], true);  // a gap at (1, 0)
  const auto ids = Ids(s);
  const auto slots = Slots(s);
  ASSERT_EQ(ids, (std::vector<std::string>{"a", "a", "b"}));

  // The first shelf is gone before the second loads, so the contents can come only from the store.
  // This also shows that destroying a shelf does not save an empty list over the real one.
  world().Destroy(s->gameObject());
  Frames(1);
  ProductsShelf* again = Shelf({3, 2});
  again->Initialize("1Shelfpiece");
  EXPECT_EQ(Ids(again), ids);
  EXPECT_EQ(Slots(again), slots);
  EXPECT_EQ(again->SlotAt({1, 0}), 0);
  // The document keeps the key and the form other tools read.
  auto doc = eng::data::ReadJsonDocument(eng::data::Prefs(), "1Shelfpiece_Save");
  ASSERT_TRUE(doc);
  EXPECT_EQ((*doc)["ProductIDs"], eng::Json({"a", "a", "b"}));
}

// The saved list names a toilet and a roll, but the grid has one slot. The seat must be found
// among the furniture records and come back as the toilet type of product, and the second id must
// leave no object behind.
TEST_F(Shelves, AToiletShelfLoadsFromTheToiletProducts) {
  WriteCatalog();
  eng::data::Prefs().SetString("0Shelfcabin_Save", R"({"ProductIDs":["seat","a"]})");
  ProductsShelf* s = Shelf({1, 1});
  s->IsToiletShelf = true;
  s->Initialize("0Shelfcabin");
  ASSERT_EQ(Ids(s), std::vector<std::string>{"seat"});
  EXPECT_NE(dynamic_cast<game::ProductObjectToilet*>(s->Products()[0]), nullptr);
  Frames(1);
  EXPECT_EQ(LiveProducts(), 1u);
}

// The saved list is "b", "a". Only when the step is done and the tutorial is still running does
// the shelf come back with five products; otherwise the two saved ones load as they are.
TEST_F(Shelves, ATutorialShelfWhoseStepIsDoneComesBackWithFiveOfItsFirstProduct) {
  WriteCatalog();
  eng::Record step;
  struct Case {
    const char* name;
    bool tutorialCompleted;
    bool stepDone;
    size_t expected;
  };
  const std::vector<Case> cases = {
      {"step done, tutorial running", false, true, 5},
      {"step not done", false, false, 2},
      {"tutorial completed", true, true, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    game::DataManager::SetIsTutorialCompleted(c.tutorialCompleted);
    // Answers for this test's own step record alone, so the shelf has to pass the record it was
    // given. The hook refers to the current case, and each round sets it anew.
    game::ShelfHooks::Get().isTutorialStepCompleted = [&](const eng::Record* r) { return r == &step && c.stepDone; };
    eng::data::Prefs().SetString("0Shelftut_Save", R"({"ProductIDs":["b","a"]})");
    ProductsShelf* s = Shelf({3, 2});
    s->TutorialData = eng::RecordRef<eng::Record>{&step};
    s->Initialize("0Shelftut");
    EXPECT_EQ(size_t(s->GetProductsCount()), c.expected);
    // True in every case, because "b" comes first in the saved list whether or not the shelf is
    // refilled.
    EXPECT_EQ(Ids(s).front(), "b");
    world().Destroy(s->gameObject());
    Frames(1);
  }
}

// ---- shelf spots ---------------------------------------------------------------------------

TEST_F(Shelves, AShopperTakesOnlyWhatItsBasketHasRoomFor) {
  ProductData* a = Record("a");
  ProductData* b = Record("b");
  ProductsShelf* empty = Shelf({2, 1}, false, "Empty");
  ProductsShelf* stocked = Shelf({2, 1}, false, "Stocked");
  eng::GameObject* go = world().CreateObject("Spot");
  auto* line = world().CreateObject("Line", go)->AddComponent<game::MarketShelfLine>();
  // One person is enough to fill the line, which the last check uses to close the spot.
  line->maxCharacterCountInLine = 1;
  auto* spot = go->AddComponent<game::MarketShelfSpot>();
  // The empty shelf is listed first, so the spot has to pass over it to find the stocked one.
  spot->shelves = {eng::Ref<ProductsShelf>(empty), eng::Ref<ProductsShelf>(stocked)};
  spot->shelfLine = eng::Ref<game::MarketShelfLine>(line);
  Frames(1);
  EXPECT_FALSE(spot->IsAvailable()) << "nothing to take";
  ASSERT_TRUE(stocked->TryToAddAProduct(Product(a)));
  ASSERT_TRUE(stocked->TryToAddAProduct(Product(a)));
  EXPECT_TRUE(spot->IsAvailable());

  // A basket holding one record refuses the shelf's other one: nothing moves.
  ProductsShelf* basket = Shelf({2, 1}, false, "Basket");
  // The basket still has a free slot, so the refusal comes from the record: it holds "b" and the
  // shelf offers "a". A refused product must stay on the shelf and not be left between the two.
  basket->isForOnlyOneTypeProduct = true;
  ASSERT_TRUE(basket->TryToAddAProduct(Product(b)));
  EXPECT_EQ(spot->TakeRandomProductInto(*basket), nullptr);
  EXPECT_EQ(stocked->GetProductsCount(), 2);

  ProductsShelf* big = Shelf({1, 1}, false, "Big");
  ProductObject* taken = spot->TakeRandomProductInto(*big);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->Shelf(), big);
  EXPECT_EQ(stocked->GetProductsCount(), 1);
  EXPECT_EQ(spot->TakeRandomProductInto(*big), nullptr) << "full";
  EXPECT_EQ(stocked->GetProductsCount(), 1);

  // The plain take hands one over off its shelf; the line being full closes the spot.
  ProductObject* loose = spot->GetRandomProductFromShelves();
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->Shelf(), nullptr);
  EXPECT_EQ(spot->GetRandomProductFromShelves(), nullptr);
  // Stocked again, so that the full line is the only thing left that can make the spot
  // unavailable.
  ASSERT_TRUE(stocked->TryToAddAProduct(loose));
  auto* person = world().CreateObject("Person")->AddComponent<game::Character>();
  // Being assigned a place is enough to fill the line; the person has not joined it yet.
  line->ACharacterAssignedToLine(person);
  EXPECT_FALSE(spot->IsAvailable());
}

// ---- price tags ------------------------------------------------------------------------------

class PriceTags : public Shelves {
 protected:
  // The shelf is made first, then the tag is wired up while inactive and switched on. Initialize
  // comes last, so the tag is already in place when the shelf reports that it has loaded.
  void SetUp() override {
    Shelves::SetUp();
    shelf = Shelf({3, 1});
    eng::GameObject* go = world().CreateObject("PriceTag", shelf->gameObject());
    go->SetActive(false);
    text = world().CreateObject("PriceText", go)->AddComponent<eng::ui::Text>();
    cameraPoint = world().CreateObject("CameraPoint", go);
    cameraPoint->transform()->SetPosition({1, 2, 3});
    tag = go->AddComponent<game::MarketShelfPriceTag>();
    tag->shelf = eng::Ref<ProductsShelf>(shelf);
    tag->priceText = eng::Ref<eng::ui::Text>(text);
    tag->cameraPoint = eng::Ref<eng::Transform>(cameraPoint->transform());
    go->SetActive(true);
    shelf->Initialize("0Shelftags");  // a saved shelf tells its listeners of every change
  }
  ProductsShelf* shelf = nullptr;
  game::MarketShelfPriceTag* tag = nullptr;
  eng::ui::Text* text = nullptr;
  eng::GameObject* cameraPoint = nullptr;
};

// Follows the tag as the shelf fills and empties. It shows the price of the first product in the
// list, so taking out the cheap one moves it on to the next. Below a thousand the price has two
// decimals, 2.5 as $2.50; 1250 is shortened to $1.2K.
TEST_F(PriceTags, ShowTheFirstProductsPriceOnlyWhileTheShelfHoldsOne) {
  EXPECT_FALSE(tag->gameObject()->activeSelf()) << "hidden beside an empty shelf";
  ProductData* cheap = Record("cheap", 2.5f);
  ProductData* dear = Record("dear", 1250);
  ProductObject* first = Product(cheap);
  ASSERT_TRUE(shelf->TryToAddAProduct(first));
  EXPECT_TRUE(tag->gameObject()->activeSelf());
  EXPECT_EQ(text->text, "$2.50");
  ASSERT_TRUE(shelf->TryToAddAProduct(Product(dear)));
  EXPECT_EQ(text->text, "$2.50") << "the first product's price";
  shelf->RemoveTargetProduct(first, true);
  EXPECT_EQ(tag->ShownRecord(), dear);
  EXPECT_EQ(text->text, "$1.2K");
  shelf->RemoveAllProducts(true);
  EXPECT_FALSE(tag->gameObject()->activeSelf());
  EXPECT_EQ(tag->ShownRecord(), nullptr);
}

// Interacts first without a panel hook and then with one. Only in the second case is the person
// held still and the close-up camera switched on, and CancelInteraction undoes both.
TEST_F(PriceTags, InteractingOpensThePricePanelWithTheCloseUpCameraWhenThereIsOne) {
  eng::GameObject* managerObject = world().CreateObject("GameManager");
  auto* manager = managerObject->AddComponent<game::GameManager>();
  eng::GameObject* closeUp = world().CreateObject("AdditionalVirtualCamera");
  // Starts switched off, so an active camera later on can only come from the interaction.
  closeUp->SetActive(false);
  manager->additionalVirtualCamera = eng::Ref<eng::GameObject>(closeUp);
  auto* person = world().CreateObject("Player")->AddComponent<game::Character>();
  ASSERT_TRUE(shelf->TryToAddAProduct(Product(Record("a", 3))));

  // No panel in the game: the price shows, nothing else happens.
  tag->Interacted(person);
  EXPECT_TRUE(person->IsCanMove());
  EXPECT_FALSE(closeUp->activeSelf());

  ProductData* opened = nullptr;
  // Stands in for the panel: it checks which tag is passed and keeps the record so that the test
  // can change its price.
  game::ShelfHooks::Get().openPricePanel = [&](game::MarketShelfPriceTag& t, ProductData& r) {
    EXPECT_EQ(&t, tag);
    opened = &r;
  };
  tag->Interacted(person);
  EXPECT_EQ(opened, tag->ShownRecord());
  EXPECT_FALSE(person->IsCanMove());
  EXPECT_TRUE(closeUp->activeSelf());
  // The camera is moved to the tag's camera point, whose world position the fixture set to (1, 2,
  // 3).
  EXPECT_EQ(closeUp->transform()->position(), Vec3(1, 2, 3));
  // The panel saved a new price.
  opened->SellPriceMultiplier = 2;
  tag->CancelInteraction();
  EXPECT_TRUE(person->IsCanMove());
  EXPECT_FALSE(closeUp->activeSelf());
  EXPECT_EQ(text->text, "$6.00");
  EXPECT_EQ(tag->InteractingCharacter(), nullptr);
}

}  // namespace
