// The shipped content: every record and template loads cleanly, the level starts the game and
// keeps the store and street where the code expects them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Content.h"
#include "engine/data/MemoryPrefStore.h"
#include "engine/data/Prefab.h"
#include "engine/data/PrefStore.h"
#include "engine/data/Record.h"
#include "game/characters/AnimationParameters.h"
#include "game/core/PhysicsLayers.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "game/core/CatalogRecords.h"
#include "game/core/GameManager.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/interaction/HoldableObject.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductsPack.h"
#include "game/core/LevelController.h"
#include "game/core/SingletonComponent.h"
#include "game/furniture/Furniture.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Colliders.h"
#include "game/store/InteractionVisitSpot.h"
#include "game/store/MarketShelfSpot.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductShelfSoap.h"
#include "game/store/ProductsShelf.h"
#include "tests/support/SessionTest.h"

namespace fs = std::filesystem;
using eng::Json;

namespace {

// Physics components the level already names; until the engine registers them, building logs
// "Unknown component type" for exactly these, which is the only tolerated noise.
const std::set<std::string> kPhysicsComponents = {"BoxCollider", "SphereCollider", "CapsuleCollider",
                                                  "MeshCollider", "Rigidbody", "CharacterController"};

// Warnings and errors other than the expected ones, one per line.
std::string Problems(const eng::LogCapture& log, const std::set<std::string>& allowedWarnings = {}) {
  // An empty result means a clean log. Tests compare it with "" so that a failure prints the
  // offending lines themselves.
  std::string out;
  for (auto& e : log.Entries()) {
    if (e.level == eng::LogLevel::Info) continue;
    bool allowed = false;
    // An allowed text may stand anywhere in the entry but excuses warnings only; an error with the
    // same text is still reported.
    for (auto& w : allowedWarnings)
      if (e.level == eng::LogLevel::Warning && e.text.find(w) != std::string::npos) allowed = true;
    const std::string unknown = "Unknown component type ";
    // Position 0 makes rfind a prefix test. The type name runs to the next space, so "Unknown
    // component type BoxCollider on X" gives "BoxCollider". If no space follows, the count is huge
    // and substr stops at the end of the text.
    if (e.text.rfind(unknown, 0) == 0) {
      std::string type = e.text.substr(unknown.size(), e.text.find(' ', unknown.size()) - unknown.size());
      // The excuse ends by itself: once the registry knows the type, a message about it counts as
      // a problem.
      if (kPhysicsComponents.count(type) && !eng::TypeRegistry::Find(type)) allowed = true;
    }
    if (!allowed) out += e.text + "\n";
  }
  return out;
}

// Names of the .json files directly in the folder, without extension. They are sorted because
// directory iteration has no defined order, and failures should come in the same order on each
// machine. A missing folder gives an empty list instead of an exception.
std::vector<std::string> Stems(const fs::path& dir) {
  std::vector<std::string> out;
  if (!fs::is_directory(dir)) return out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Tests list files under this root but load them through the engine by relative path, so both have
// to lead to the same content.
const fs::path kRoot = GAME_SOURCE_CONTENT_DIR;

// Every record file of the content folder, as record paths.
std::vector<std::string> AllRecordPaths() {
  // Only one folder level below catalog is searched. A file P.json in catalog/ProductDatas becomes
  // "catalog/ProductDatas/P", the form Records::Load takes.
  std::vector<std::string> paths;
  for (auto& folder : fs::directory_iterator(kRoot / "catalog"))
    for (auto& s : Stems(folder.path())) paths.push_back("catalog/" + folder.path().filename().string() + "/" + s);
  for (auto& s : Stems(kRoot / "Game Resources")) paths.push_back("Game Resources/" + s);
  return paths;
}

class ContentTest : public SessionTest {
 protected:
  void SetUp() override {
    game::layers::InstallPhysicsLayers();
  }
  eng::World& MakeWorld() { return world(); }
  // Steps a fixed sixtieth of a second, so Frames(3) is 0.05 seconds of game time whatever the
  // speed of the machine.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world().Step(1.f / 60);
  }
};

// Walks a level or template node tree with the world path of each node.
void WalkNodes(const Json& n, const std::string& parentPath, const std::function<void(const Json&, const std::string&)>& f) {
  // A node without a name goes by its template's name, and one with neither is called GameObject.
  // The callback gets a node before its children, whose paths extend this one, as in "Store/Wall".
  std::string name = n.value("name", n.value("template", std::string("GameObject")));
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  f(n, path);
  if (auto ch = n.find("children"); ch != n.end())
    for (auto& c : *ch) WalkNodes(c, path, f);
}

// Looks at the node's own component list only: components of its children, or of a template it
// refers to, are not found here.
bool HasComponent(const Json& n, std::string_view type) {
  if (auto cs = n.find("components"); cs != n.end())
    for (auto& c : *cs)
      if (c.value("type", std::string()) == type) return true;
  return false;
}

// The search starts at the object itself, so an object called ancestorName counts as being under
// it.
bool Under(const eng::GameObject* go, std::string_view ancestorName) {
  for (auto* p = go; p; p = p->parent())
    if (p->name() == ancestorName) return true;
  return false;
}

}  // namespace

TEST_F(ContentTest, EveryRecordLoadsCleanlyWithItsOwnIdentity) {
  auto paths = AllRecordPaths();
  // Without a lower bound, an empty or misplaced content folder would give no paths and the loop
  // below would pass without testing anything.
  ASSERT_GT(paths.size(), 20u);
  // Opened before the first load, because the complaints are logged while the records are read.
  eng::LogCapture log;
  std::set<int> ids;
  for (auto& p : paths) {
    eng::Record* r = eng::Records::Load(p);
    ASSERT_NE(r, nullptr) << p;
    // insert reports false in second when the number is already in the set. Saved references find
    // records by this number, so two records sharing one could not be told apart.
    EXPECT_TRUE(ids.insert(r->StableId()).second) << p << " repeats an identity number";
  }
  EXPECT_EQ(Problems(log), "");
}

TEST_F(ContentTest, CatalogKeysAreDistinctAndTheProgressionIsSound) {
  auto& w = MakeWorld();
  // The capture has to exist before the component is added: the catalog is already filled when
  // AddComponent returns, without a frame being stepped.
  eng::LogCapture log;
  auto* go = w.CreateObject("Catalog");
  auto* cat = go->AddComponent<game::GlobalCatalogManager>();
  ASSERT_FALSE(cat->ProductDatas.empty());
  EXPECT_EQ(Problems(log), "");

  // unlockKeys is shared by the unlockable properties and the expansions further down, since the
  // two kinds must not use the same key either.
  std::set<std::string> productIds, furnitureIds, unlockKeys;
  for (game::ProductData* p : cat->ProductDatas) {
    EXPECT_TRUE(productIds.insert(p->ID).second) << p->ID;
    EXPECT_TRUE(p->Type == game::ProductTypes::ToiletPaper || p->Type == game::ProductTypes::Soap) << p->ID;
    // Strictly greater, so that each unit earns something even before price factors are applied.
    EXPECT_GT(p->sellPrice, p->BuyPrice) << p->ID;
    EXPECT_GT(p->StoreProductCount(), 0) << p->ID;
    // The checkout menu only offers products with an unlockable property behind them.
    EXPECT_FALSE(p->AnyRequirementUnlockablePropertyDatas.empty()) << p->ID;
  }
  // Toilet products go into the same set as the goods. An ID has to be unique across both lists,
  // because FindProduct looks a product up by ID alone.
  for (game::ProductData* p : cat->ToiletProducts) EXPECT_TRUE(productIds.insert(p->ID).second) << p->ID;
  for (game::FurnitureData* f : cat->FurnitureDatas) EXPECT_TRUE(furnitureIds.insert(f->ID).second) << f->ID;
  for (game::UnlockablePropertyData* u : cat->UnlockablePropertyDatas) EXPECT_TRUE(unlockKeys.insert(u->ID).second) << u->ID;
  for (auto& e : eng::Records::LoadAll<game::ExpandData>("ExpandDatas"))
    EXPECT_TRUE(unlockKeys.insert(e->ID).second) << e->ID << " shares its unlock key";

  // At the start only the basics sell; the first property is the cheap one the guided game unlocks.
  ASSERT_GE(cat->UnlockablePropertyDatas.size(), 2u);
  // Relies on the catalog's order: the first entry has to be free of requirements, or a new game
  // would have nothing it could unlock first.
  game::UnlockablePropertyData* first = cat->UnlockablePropertyDatas.front();
  EXPECT_FALSE(first->IsUnlocked());
  EXPECT_LE(first->UnlockPrice, 101.f);
  EXPECT_EQ(first->RequirementLevel, 0);
  EXPECT_EQ(first->RequirementExpandLevel, 0);
  EXPECT_FALSE(first->RequirementUnlockablePropertyData);
  int unlockedGoods = 0;
  // Each unlocked product adds 1. The bounds below ask for at least two products to sell at the
  // start and at least one left to unlock.
  for (game::ProductData* p : cat->ProductDatas) unlockedGoods += p->IsUnlocked();
  EXPECT_GE(unlockedGoods, 2);
  EXPECT_LT(unlockedGoods, int(cat->ProductDatas.size()));

  // Checkout orders exist and carry goods.
  ASSERT_FALSE(cat->CustomerOrderDatas.empty());
  for (game::CustomerOrderData* o : cat->CustomerOrderDatas) {
    EXPECT_EQ(o->OrderType(), game::CustomerOrderTypes::Default) << o->ID;
    EXPECT_FALSE(o->ProductDatas.empty()) << o->ID;
    // A list with an unresolved entry still passes the emptiness check above, so the entries are
    // tested one by one.
    for (auto& p : o->ProductDatas) EXPECT_TRUE(p) << o->ID;
  }
  // The first order must be open from the start, so that there is something to ask for at the
  // checkout of a new game.
  EXPECT_TRUE(cat->CustomerOrderDatas.front()->IsUnlocked());
}

TEST_F(ContentTest, FeeProductsAndEveryTemplateARecordNamesExist) {
  auto& w = MakeWorld();
  auto* cat = w.CreateObject("Catalog")->AddComponent<game::GlobalCatalogManager>();
  // Looked up by fixed IDs, so renaming either record breaks this test. The asserts stop it before
  // the null pointers would be used.
  auto* toilet = cat->FindProduct("Toilet");
  auto* sink = cat->FindProduct("Sink");
  ASSERT_TRUE(toilet);
  ASSERT_TRUE(sink);
  EXPECT_EQ(toilet->Type, game::ProductTypes::Toilet);
  EXPECT_EQ(sink->Type, game::ProductTypes::Sink);
  EXPECT_GT(toilet->sellPrice, 0.f);
  EXPECT_GT(sink->sellPrice, 0.f);

  // Takes a bare template name and adds the folder, which is how the records store their
  // templates.
  auto exists = [](const std::string& t) { return eng::data::Content::Exists("templates/" + t); };
  int cabins = 0, sinks = 0;
  for (game::FurnitureData* f : cat->FurnitureDatas) {
    EXPECT_TRUE(exists(f->Template)) << f->ID;
    EXPECT_TRUE(exists(f->PackTemplate)) << f->ID;
    // The checks above only record a failure and go on, so the pointer is asserted before the
    // component list is read through it.
    const Json* tpl = eng::data::Content::Template(f->Template);
    ASSERT_TRUE(tpl);
    // The template's furniture points back at its record.
    bool pointsBack = false;
    // The link is compared as text: the template has to spell the record's full asset path, not
    // just its ID.
    for (auto& c : (*tpl)["components"])
      if (c.value("type", std::string()) == "Furniture") pointsBack = c.value("data", std::string()) == f->AssetPath();
    EXPECT_TRUE(pointsBack) << f->ID;
    if (f->TypeOfFurniture == game::FurnitureType::Cabine) {
      ++cabins;
      // Asserted, since the next line reads through it: a cabin without a product ends the test
      // here.
      ASSERT_TRUE(f->sellProductData) << f->ID;
      EXPECT_EQ(f->sellProductData->Type, game::ProductTypes::Toilet) << f->ID;
    }
    // Checked from the product's side: whatever sells a Sink product must itself be a Sink piece.
    // The two counters make sure that the shop offers at least one cabin and one sink, as these
    // checks say nothing when no piece matches.
    if (f->sellProductData && f->sellProductData->Type == game::ProductTypes::Sink) {
      ++sinks;
      EXPECT_EQ(f->TypeOfFurniture, game::FurnitureType::Sink) << f->ID;
    }
    if (f->TypeOfFurniture == game::FurnitureType::AccesorieEnviroment) {
      EXPECT_GT(f->IncomeMultipler, 0.f) << f->ID;
    }
  }
  EXPECT_GE(cabins, 1);
  EXPECT_GE(sinks, 1);

  // Goods and toilets: a template for the item and a pack whose products are the units, as many
  // as its StoreProductCount says (the one place the pack's size, and so its price, comes from),
  // of the kind a shelf for the record takes.
  std::vector<game::ProductData*> boxed(cat->ProductDatas.begin(), cat->ProductDatas.end());
  // A toilet product without an item template is not something that can be boxed, so it has no
  // pack to check.
  for (game::ProductData* p : cat->ToiletProducts)
    if (!p->Template.empty()) boxed.push_back(p);
  for (auto* p : boxed) {
    EXPECT_TRUE(exists(p->Template)) << p->ID;
    ASSERT_TRUE(exists(p->PackTemplate)) << p->ID;
    eng::GameObject* go = eng::data::Spawn(w, p->PackTemplate);
    ASSERT_NE(go, nullptr) << p->ID;
    auto* pack = go->GetComponent<game::ProductsPack>();
    ASSERT_NE(pack, nullptr) << p->ID;
    EXPECT_GT(p->StoreProductCount(), 0) << p->ID;
    // Three numbers have to agree: the field on the pack component, the count from the record and
    // the units actually found under the pack. A pack that says 6 but holds 5 units fails on the
    // count of units.
    EXPECT_EQ(pack->StoreProductCount, p->StoreProductCount()) << p->ID;
    EXPECT_EQ(pack->ConteinedProductType, p->Type) << p->ID;
    auto units = go->GetComponentsInChildren<game::ProductObject>(true);
    EXPECT_EQ(int(units.size()), p->StoreProductCount()) << p->ID;
    // Compares pointers, so a unit must refer to this very record and not to one with equal
    // values.
    for (auto* u : units) EXPECT_EQ(u->Data(), p) << p->ID;
    EXPECT_NE(go->GetComponent<game::HoldableObject>(), nullptr) << p->ID;
    // No frame is stepped in this loop, so the pack is removed at once and does not share the
    // world with the next one.
    w.DestroyImmediate(go);
  }
  EXPECT_EQ(Problems(log()), "");
}

TEST_F(ContentTest, EveryTemplateSpawnsWithoutProblems) {
  auto names = Stems(kRoot / "templates");
  // Keeps an empty folder from passing as a success.
  ASSERT_GT(names.size(), 30u);
  auto& w = MakeWorld();
  eng::LogCapture log;
  size_t rigs = 0;
  for (auto& n : names) {
    eng::GameObject* go = eng::data::Spawn(w, n);
    ASSERT_NE(go, nullptr) << n;
    // The spawned root has to carry the file's name.
    EXPECT_EQ(go->name(), n);
    // A person poses at shelves and at the checkout from the parameters the game sets.
    for (auto* rig : go->GetComponentsInChildren<eng::ProceduralRig>(true)) {
      // Counted so that the two checks below are known to have run: with no rig found, this inner
      // loop would pass silently.
      ++rigs;
      // The names are typed into the templates separately from the game's constants. If the two
      // drifted apart, the rig would wait for a parameter the game does not set, and the person
      // would stop reaching or offering.
      EXPECT_EQ(rig->reachParameter, game::kShelfAnimationParameter) << n;
      EXPECT_EQ(rig->offerParameter, game::kPaymentAnimationParameter) << n;
    }
    w.DestroyImmediate(go);
  }
  EXPECT_GT(rigs, 0u) << "the people's templates carry their rigs";
  EXPECT_EQ(Problems(log), "");
}

TEST_F(ContentTest, GameSceneStartsTheGameWithTheDesignersFurniture) {
  auto& w = MakeWorld();
  eng::LogCapture log;
  auto roots = eng::data::LoadLevel(w, "Game Scene");
  ASSERT_FALSE(roots.empty());
  // The level needs a few steps for its start-up code to run before the state of the game is read.
  Frames(3);
  // Covers both the loading and the first frames, since the capture was opened before LoadLevel.
  EXPECT_EQ(Problems(log), "");
  ASSERT_TRUE(game::GameManager::HasInstance());
  EXPECT_EQ(game::GameManager::Instance()->GetGameState(), game::GameState::Gameplay);
  auto* lc = game::LevelController::Current();
  ASSERT_TRUE(lc);
  // These references come from the level data, and one left unset there would read as empty.
  EXPECT_TRUE(lc->openDoorInteractable && lc->leftDoor && lc->rightDoor && lc->storeEnterPoint);
  // The first launch turns the designer's pieces into saved ones: same count, same places.
  ASSERT_EQ(lc->furnitures.size(), 5u);
  EXPECT_EQ(lc->GetAmountTypeOfFurniture(game::FurnitureType::Cabine), 1);
  for (auto& f : lc->furnitures) {
    ASSERT_TRUE(f);
    eng::Vec3 p = f->transform()->position();
    // 7.25 is the same x limit the next test holds the store floors to; the street's points lie
    // past 9.5. Furniture beyond it would stand outside the shop.
    EXPECT_LT(p.x, 7.25f) << f->data->ID;
    EXPECT_LT(std::fabs(p.z), 5.f) << f->data->ID;
  }
  // Exactly one toilet shelf, to match the single cabin counted above; for the spots below a
  // minimum is enough, so more can be added to the level.
  EXPECT_EQ(lc->GetToiletShelfs().size(), 1u);
  EXPECT_GE(lc->interactionVisitSpots.size(), 2u);
  EXPECT_GE(lc->cashierSpots.size(), 1u);
  EXPECT_GE(lc->serviceSpots.size(), 1u);
}

TEST_F(ContentTest, GameSceneKeepsShopStreetAndSpawnPointsApart) {
  auto& w = MakeWorld();
  eng::data::LoadLevel(w, "Game Scene");
  // Allows for rounding where an edge lies exactly on a limit, such as a floor that ends at 7.25.
  const float eps = 1e-3f;

  // Spawn points at both street ends.
  for (const char* p : {"CustomersManager/LeftSpawnPoint", "CustomersManager/RightSpawnPoint"}) {
    auto* go = w.Find(p);
    ASSERT_TRUE(go) << p;
    // The points must lie past the 15 that bounds the rest of the level, so that people appear and
    // leave beyond its edge.
    EXPECT_GT(std::fabs(go->transform()->position().z), 15.f) << p;
    EXPECT_GT(go->transform()->position().x, 9.5f) << p;
  }
  auto* center = w.Find("CustomersManager/CenterPoint");
  ASSERT_TRUE(center);
  EXPECT_GT(center->transform()->position().x, 9.5f);

  // Store floor, open or not, inside the shop line; nothing but the street ends past |z| 15.
  std::set<eng::GameObject*> floors;
  for (auto* root : w.Roots())
    for (auto* m : root->GetComponentsInChildren<eng::MeshRenderer>(true)) {
      eng::Vec3 mn, mx;
      m->WorldBounds(mn, mx);
      auto* go = m->gameObject();
      // The name alone is not enough: only floors below ExpandsManager belong to the store.
      if (go->name() == "Floor" && Under(go, "ExpandsManager")) {
        floors.insert(go);
        EXPECT_LE(mx.x, 7.25f + eps) << go->Path();
      }
      if (!Under(go, "StreetEnds")) {
        // Tests whichever face lies further from zero. A mesh from z = -12 to z = 14 gives 14 and
        // passes; one reaching -16 fails.
        EXPECT_LE(std::max(std::fabs(mn.z), std::fabs(mx.z)), 15.f + eps) << go->Path();
      }
    }
  // One floor for each of the ten cells that the collider test below counts in the level file.
  EXPECT_EQ(floors.size(), 10u);
  // A std::function, because the lambda has to call itself by name. The pass above only saw
  // objects with a mesh; this one checks the position of each object, including empty ones.
  std::function<void(eng::GameObject*)> visit = [&](eng::GameObject* go) {
    float z = std::fabs(go->transform()->position().z);
    // Spawn and leave points are meant to lie outside and are recognised by name. The exemption
    // covers the point itself, while its children are still checked.
    bool endPoint = go->name().find("SpawnPoint") != std::string::npos || go->name().find("LeavePoint") != std::string::npos;
    if (!Under(go, "StreetEnds") && !endPoint) {
      EXPECT_LE(z, 15.f + eps) << go->Path();
    }
    for (auto* c : go->children()) visit(c);
  };
  for (auto* root : w.Roots()) visit(root);
}

TEST_F(ContentTest, SolidsCarryCollidersOnTheirLayers) {
  // Works on the level's JSON without building a world, so it also sees what the file says about
  // colliders the engine may not have registered.
  const Json* level = eng::data::Content::Level("Game Scene");
  ASSERT_TRUE(level);
  std::set<std::string> cells;
  int walls = 0;
  for (auto& root : (*level)["objects"])
    WalkNodes(root, "", [&](const Json& n, const std::string& path) {
      // Unlike the path, this takes no fallback from the template, so a node without a name of its
      // own skips the name checks but still gets the tag check.
      std::string name = n.value("name", std::string());
      if (name.rfind("Cell (", 0) == 0) {
        // Cell names such as "Cell (3)" must not repeat. A repeat fails here with its path, not
        // just as a wrong total at the end.
        EXPECT_TRUE(cells.insert(name).second) << path;
      }
      // Tag and layer are separate fields in the file, so a wall needs both set to "Wall" as well
      // as a box to collide with.
      if (n.value("tag", std::string()) == "Wall") {
        ++walls;
        EXPECT_EQ(n.value("layer", std::string()), "Wall") << path;
        EXPECT_TRUE(HasComponent(n, "BoxCollider")) << path;
      }
      if (name == "Floor" || name == "StreetMiddle" || name == "StreetEndLeft" || name == "StreetEndRight") {
        EXPECT_EQ(n.value("layer", std::string()), "Ground") << path;
        EXPECT_TRUE(HasComponent(n, "BoxCollider")) << path;
      }
    });
  EXPECT_EQ(cells.size(), 10u);
  // A minimum, so walls may be added, while a renamed tag that left the checks above with nothing
  // to test would show up here.
  EXPECT_GE(walls, 60);
  // Furniture, and the boxes the player carries.
  for (auto& n : Stems(kRoot / "templates")) {
    const Json* t = eng::data::Content::Template(n);
    ASSERT_TRUE(t);
    // Only the template's root node is read, so layer and collider have to sit there and not on a
    // child.
    if (HasComponent(*t, "Furniture")) {
      EXPECT_EQ(t->value("layer", std::string()), "Furniture") << n;
      EXPECT_TRUE(HasComponent(*t, "BoxCollider")) << n;
    }
    // Boxes are recognised by the start of the template's name. A carried thing with another
    // prefix needs adding here to be covered.
    if (n.rfind("Pack", 0) == 0 || n.rfind("FurnitureBox", 0) == 0) {
      EXPECT_EQ(t->value("layer", std::string()), "Holdable") << n;
      EXPECT_TRUE(HasComponent(*t, "BoxCollider")) << n;
    }
  }
}

TEST_F(ContentTest, EveryProductIsTheProductOfItsRecordAndEveryShelfCanHoldIt) {
  auto& w = MakeWorld();
  auto* cat = w.CreateObject("Catalog")->AddComponent<game::GlobalCatalogManager>();
  // Kept for the second half of the test, where each shelf's kind of goods is looked up in this
  // list.
  std::vector<game::ProductData*> placeable;
  for (game::ProductData* p : cat->ProductDatas) placeable.push_back(p);
  for (game::ProductData* p : cat->ToiletProducts)
    if (!p->Template.empty()) placeable.push_back(p);
  for (auto* p : placeable) {
    // Adds the ID to each failure inside this block, so the checks need not print it.
    SCOPED_TRACE(p->ID);
    eng::GameObject* go = eng::data::Spawn(w, p->Template);
    ASSERT_NE(go, nullptr);
    auto* product = go->GetComponent<game::ProductObject>();
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->Data(), p) << "its object points back at its record";
    // Compares two booleans and so works both ways: a toilet must use the toilet class, and no
    // other product may.
    EXPECT_EQ(dynamic_cast<game::ProductObjectToilet*>(product) != nullptr, p->Type == game::ProductTypes::Toilet);
    // Less than one cell in either direction would leave the product without a place in the
    // shelf's grid.
    EXPECT_GE(product->MatrixAreaOnShelf().x, 1);
    EXPECT_GE(product->MatrixAreaOnShelf().y, 1);
    w.DestroyImmediate(go);
  }

  // The shelves of every piece the shop sells: a grid, a first slot below the shelf, a kind of
  // goods some product has; shelf spots queue in front of their own unit's shelves.
  for (game::FurnitureData* f : cat->FurnitureDatas) {
    SCOPED_TRACE(f->ID);
    eng::GameObject* go = eng::data::Spawn(w, f->Template);
    ASSERT_NE(go, nullptr);
    auto* piece = go->GetComponent<game::Furniture>();
    for (auto* shelf : piece->GetProductsShelves()) {
      SCOPED_TRACE(shelf->gameObject()->name());
      EXPECT_GE(shelf->Capacity(), 1);
      EXPECT_TRUE(shelf->IsRequireHoldObjectToInteract()) << "aimed at while carrying goods";
      EXPECT_NE(shelf->GetComponent<eng::physics::Collider>(), nullptr) << "nothing to aim at";
      // Soap shelves are exempt from needing a first product point; for the others the point must
      // be a direct child of the shelf, so that it moves along with it.
      if (!dynamic_cast<game::ProductShelfSoap*>(shelf)) {
        ASSERT_TRUE(shelf->firstProductPoint);
        EXPECT_TRUE(shelf->firstProductPoint->gameObject()->parent() == shelf->gameObject());
      }
      bool sold = false;
      // A shelf that asks for a kind no placeable product has could never be filled.
      for (auto* p : placeable) sold |= p->Type == shelf->RequiredProductType;
      EXPECT_TRUE(sold);
      // The flag and the required type state the same fact in two fields, so they must agree.
      EXPECT_EQ(shelf->IsToiletShelf, shelf->RequiredProductType == game::ProductTypes::Toilet);
    }
    for (auto* spot : go->GetComponentsInChildren<game::MarketShelfSpot>()) {
      EXPECT_TRUE(spot->ShelfLine());
      EXPECT_FALSE(spot->shelves.empty());
      // Walks up from the shelf to its furniture. A spot that refers to a shelf of another piece
      // would send customers to the wrong place.
      for (auto& s : spot->shelves) EXPECT_EQ(s->GetComponentInParent<game::Furniture>(), piece);
    }
    // Everything solid stands in the navigation mesh's way, so people walk round it.
    bool solid = false;
    for (auto* c : go->GetComponentsInChildren<eng::physics::Collider>())
      solid |= !c->isTrigger && go->layer() == game::layers::kFurniture && c->gameObject() == go;
    if (solid) {
      EXPECT_FALSE(piece->navigationObstacles.empty()) << "people would walk through it";
    }
    w.DestroyImmediate(go);
  }
}
