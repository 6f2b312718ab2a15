/*
 * Builds small content folders on disk and checks that levels, templates and catalog records load
 * from them with their references connected. SetUp writes the JSON files and points Content at
 * them before each test; the tests then load whole levels, spawn single templates, read records or
 * build a level step by step. Mover and Item are sample types whose Fields methods link JSON names
 * to members. Bad names and broken files must end in a log entry and a null or shorter result, not
 * in a failure.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Content.h"
#include "engine/data/Prefab.h"
#include "engine/data/Record.h"
#include "tests/support/SessionTest.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
// Carries a number, a vector, a list and two kinds of reference, so one component exercises each
// of these field types.
class Mover : public Component {
  TYPE_INFO(Mover, Component)
 public:
  float speed = 1;
  Vec3 dir{0};
  std::vector<int> steps;
  Ref<GameObject> target;
  Ref<Mover> buddy;
  bool awokeWithTarget = false;
  void Fields(FieldVisitor& v) override { v("speed", speed)("dir", dir)("steps", steps)("target", target)("buddy", buddy); }
  // Notes whether target was already set when Awake ran. References must be resolved first, or
  // this stays false.
  void Awake() override { awokeWithTarget = bool(target); }
};
REGISTER_COMPONENT(Mover)

struct Item : Record {
  TYPE_INFO(Item, Record)
 public:
  std::string ID;
  float price = 0;
  RecordRef<Item> next;
  void Fields(FieldVisitor& v) override { v("ID", ID)("price", price)("next", next); }
};
REGISTER_RECORD(Item)

struct PrefabTest : SessionTest {
  fs::path dir;
  void SetUp() override {
    dir = Dir();
    fs::create_directories(dir / "templates");
    fs::create_directories(dir / "levels");
    fs::create_directories(dir / "catalog/Items");
    Write("templates/Cart.json", R"({"name":"Cart","components":[{"type":"Mover","speed":2,"target":"Wheel"}],
      "children":[{"name":"Wheel","position":[0,0.2,0]}]})");
    Write("levels/Test.json", R"({"objects":[
      {"name":"A","position":[1,2,3],"components":[{"type":"Mover","target":"B/Child","steps":[1,2,3]}]},
      {"name":"B","children":[{"name":"Child"},{"template":"Cart","name":"MyCart","position":[5,0,0],
         "set":[{"type":"Mover","speed":7,"buddy":"A"}]}]}
    ]})");
    // The second record is written before the first, yet LoadAll is expected to return "first" at
    // index 0, so the order of writing must not matter.
    Write("catalog/Items/b_second.json", R"({"type":"Item","ID":"second","price":2})");
    Write("catalog/Items/a_first.json", R"({"type":"Item","ID":"first","price":1.5,"next":"catalog/Items/b_second"})");
    Write("catalog/Items/c_broken.json", R"({"type":"Item", "ID": )");
    // Names in the tests are relative to this root and leave out ".json": "Cart" is
    // templates/Cart.json, "Test" is levels/Test.json and "Items" is the folder catalog/Items.
    data::Content::SetRoot(dir.string());
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};
}  // namespace

TEST_F(PrefabTest, LevelResolvesReferencesBeforeAwake) {
  World& w = world();
  auto roots = data::LoadLevel(w, "Test");
  ASSERT_EQ(roots.size(), 2u);
  auto* a = w.Find("A")->GetComponent<Mover>();
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->awokeWithTarget);
  EXPECT_EQ(a->target.Get(), w.Find("B/Child"));
  EXPECT_EQ(a->steps, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(w.Find("A")->transform()->position(), Vec3(1, 2, 3));
  // Template copy: its own reference stays inside it; the override applies.
  auto* cart = w.Find("B/MyCart")->GetComponent<Mover>();
  ASSERT_TRUE(cart);
  // The level's "set" entry replaces the template's speed of 2 with 7. It leaves target alone,
  // while buddy comes from the level and so may point outside the copy.
  EXPECT_EQ(cart->speed, 7);
  EXPECT_EQ(cart->target.Get(), w.Find("B/MyCart/Wheel"));
  EXPECT_EQ(cart->buddy.Get(), a);
}

TEST_F(PrefabTest, SpawnedCopiesAreIndependent) {
  World& w = world();
  auto* c1 = data::Spawn(w, "Cart", Vec3(1, 0, 0), Quat(1, 0, 0, 0));
  auto* c2 = data::Spawn(w, "Cart", Vec3(2, 0, 0), Quat(1, 0, 0, 0));
  ASSERT_TRUE(c1 && c2);
  // Both copies hold the same text "Wheel", and each must find its own child rather than the first
  // Wheel in the world.
  EXPECT_EQ(c1->GetComponent<Mover>()->target.Get(), c1->FindChild("Wheel"));
  EXPECT_EQ(c2->GetComponent<Mover>()->target.Get(), c2->FindChild("Wheel"));
  // The wheel's local x is 0, so its world x of 2 comes from the parent's position.
  EXPECT_FLOAT_EQ(c2->FindChild("Wheel")->transform()->position().x, 2);
}

TEST_F(PrefabTest, BadContentIsLoggedNotFatal) {
  LogCapture log;
  World& w = world();
  EXPECT_EQ(data::Spawn(w, "Nope"), nullptr);
  // A name that climbs out of the content root is refused before it can be used, and the log says
  // so.
  EXPECT_EQ(data::Spawn(w, "../etc/passwd"), nullptr);
  EXPECT_TRUE(log.Contains("Content name refused"));
  auto items = Records::LoadAll<Item>("Items");
  ASSERT_EQ(items.size(), 2u);  // the broken file is skipped with an error
  EXPECT_EQ(items[0]->ID, "first");
  EXPECT_EQ(items[0]->next.Get(), items[1]);
  EXPECT_TRUE(log.Contains("does not parse"));
  EXPECT_NE(items[0]->StableId(), items[1]->StableId());
  EXPECT_EQ(Records::FindByStableId(items[1]->StableId()), items[1]);
}

TEST_F(PrefabTest, SteppedLevelBuildReportsProgress) {
  World& w = world();
  data::LevelBuilder b(w, "Test");
  ASSERT_TRUE(b.Valid());
  // Starts below any real progress, so a first report of 0 passes the check that progress never
  // goes back.
  float last = -1;
  int steps = 0;
  while (!b.Step(1)) {
    EXPECT_GE(b.Progress(), last);
    last = b.Progress();
    ++steps;
  }
  // Counts only the calls that returned false. With a budget of 1 the build must therefore take at
  // least three calls, the last one finishing it.
  EXPECT_GE(steps, 2);
  EXPECT_EQ(w.Find("A"), nullptr);  // nothing is in the world before activation
  b.Activate();
  EXPECT_NE(w.Find("A"), nullptr);
}
