#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/core/Time.h"

#include <random>

using namespace eng;

namespace {
// The lifecycle calls the probes of a world received, in order (a service of that world).
struct Calls {
  std::vector<std::string> list;
};

class Probe : public Component {
  TYPE_INFO(Probe, Component)
 public:
  std::string id = "p";
  void Awake() override { Note(".Awake"); }
  void OnEnable() override { Note(".OnEnable"); }
  void Start() override { Note(".Start"); }
  void Update() override { Note(".Update"); }
  void LateUpdate() override { Note(".LateUpdate"); }
  void OnDisable() override { Note(".OnDisable"); }
  void OnDestroy() override { Note(".OnDestroy"); }

 private:
  void Note(const char* what) { world().Service<Calls>().list.push_back(id + what); }
};

class WorldTest : public ::testing::Test {};
}  // namespace

TEST_F(WorldTest, LifecycleOrderOfAComponent) {
  World w;
  const auto& calls = w.Service<Calls>().list;
  auto* go = w.CreateObject("A");
  go->AddComponent<Probe>();
  w.Step(0.016f);
  go->SetActive(false);
  w.Destroy(go);
  EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate",
                                             "p.OnDisable", "p.OnDestroy"}));
}

TEST_F(WorldTest, InactiveObjectDefersAwakeUntilActivated) {
  World w;
  const auto& calls = w.Service<Calls>().list;
  auto* parent = w.CreateObject("Parent");
  parent->SetActive(false);
  auto* child = w.CreateObject("Child", parent);
  child->AddComponent<Probe>();
  w.Step(0.016f);
  EXPECT_TRUE(calls.empty());
  parent->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  w.Step(0.016f);
  EXPECT_EQ(calls.back(), "p.LateUpdate");
}

TEST_F(WorldTest, RefReadsEmptyAfterDeferredDestroy) {
  World w;
  auto* go = w.CreateObject("A");
  auto* p = go->AddComponent<Probe>();
  Ref<Probe> ref(p);
  Ref<GameObject> gref(go);
  bool seenDuringFrame = false;
  int id = w.AddSystem(Phase::Update, [&] {
    if (gref) {
      w.Destroy(gref.Get());
      seenDuringFrame = bool(ref);  // still there until the end of the frame
    }
  });
  w.Step(0.016f);
  w.RemoveSystem(id);
  EXPECT_TRUE(seenDuringFrame);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(gref);
}

TEST_F(WorldTest, LookupsFollowHierarchyOrderAndActiveFlags) {
  World w;
  auto* root = w.CreateObject("Root");
  auto* a = w.CreateObject("A", root);
  auto* b = w.CreateObject("B", root);
  auto* a1 = w.CreateObject("A1", a);
  auto* pa1 = a1->AddComponent<Probe>();
  pa1->id = "a1";
  auto* pb = b->AddComponent<Probe>();
  pb->id = "b";
  a->SetActive(false);
  auto active = root->GetComponentsInChildren<Probe>();
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0], pb);
  auto all = root->GetComponentsInChildren<Probe>(true);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], pa1);
  EXPECT_EQ(w.Find("Root/A/A1"), a1);
  EXPECT_EQ(root->FindDeepChild("A1"), a1);
  EXPECT_EQ(a1->Path(), "Root/A/A1");
}

TEST_F(WorldTest, ReparentKeepsWorldPose) {
  World w;
  auto* p = w.CreateObject("P");
  p->transform()->SetPosition({10, 0, 0});
  p->transform()->SetRotation(math::Euler(0, 90, 0));
  auto* c = w.CreateObject("C");
  c->transform()->SetPosition({10, 0, 5});
  c->SetParent(p, true);
  EXPECT_NEAR(c->transform()->position().z, 5, 1e-4);
  EXPECT_NEAR(c->transform()->position().x, 10, 1e-4);
  // Yaw 90 turns forward (+Z) toward +X.
  Vec3 f = p->transform()->forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
}

TEST_F(WorldTest, EulerRoundTrip) {
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(0, 270, 0), Vec3(80, 45, 0), Vec3(350, 10, 5)}) {
    Vec3 back = math::ToEuler(math::Euler(e));
    Quat a = math::Euler(e), b = math::Euler(back);
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.f, 1e-4) << e.x << "," << e.y << "," << e.z;
  }
}

// activeInHierarchy is kept, not walked: after any switch or move it must match the walk up the
// parents, for objects in the world and for trees still loading, and switching a parent off
// disables what is below it.
TEST_F(WorldTest, ActiveInHierarchyFollowsEverySwitchAndMove) {
  World w;
  std::vector<GameObject*> objs;
  for (int i = 0; i < 6; ++i) objs.push_back(w.CreateObject(std::string(1, char('A' + i)), i ? objs[size_t(i - 1) / 2] : nullptr));
  GameObject* loading = w.CreateDetached("Loading");
  for (int i = 0; i < 3; ++i) objs.push_back(w.CreateDetached(std::string(1, char('a' + i)), i ? objs.back() : loading));
  objs.push_back(loading);
  auto walked = [](const GameObject* g) {
    for (; g; g = g->parent())
      if (!g->activeSelf()) return false;
    return true;
  };
  auto* probe = objs[4]->AddComponent<Probe>();  // under B under A
  std::mt19937 rng(11);
  for (int step = 0; step < 300; ++step) {
    GameObject* g = objs[rng() % objs.size()];
    if (rng() % 3) {
      g->SetActive(!g->activeSelf());
    } else {
      GameObject* np = rng() % 4 ? objs[rng() % objs.size()] : nullptr;
      bool loop = false;
      for (GameObject* a = np; a; a = a->parent()) loop = loop || a == g;
      if (!loop && g->IsInWorld() == (!np || np->IsInWorld())) g->SetParent(np, rng() % 2 == 0);
    }
    for (GameObject* o : objs) ASSERT_EQ(o->activeInHierarchy(), walked(o)) << o->name() << " at step " << step;
    if (probe->gameObject()->IsInWorld()) {
      ASSERT_EQ(probe->IsActiveAndEnabled(), walked(probe->gameObject())) << step;
    }
  }
}

namespace {
struct Counts {
  int updates = 0, lates = 0;
};
class Updater : public Component {
  TYPE_INFO(Updater, Component)
 public:
  Counts* n = nullptr;
  int order = 0;
  std::vector<int>* trace = nullptr;
  int ExecutionOrder() const override { return order; }
  void Update() override {
    ++n->updates;
    if (trace) trace->push_back(order);
  }
};
class LateOnly : public Component {
  TYPE_INFO(LateOnly, Component)
 public:
  Counts* n = nullptr;
  void LateUpdate() override { ++n->lates; }
};
class Plain : public Component {
  TYPE_INFO(Plain, Component)
};
// Adds an Updater from its own Update, once.
class Spawner : public Component {
  TYPE_INFO(Spawner, Component)
 public:
  Counts* child = nullptr;
  bool done = false;
  void Update() override {
    if (done) return;
    done = true;
    gameObject()->AddComponent<Updater>()->n = child;
  }
};
}  // namespace

// The frame skips components without an Update of their own, yet every one that has one is
// updated each frame, in order, through components coming and going.
TEST_F(WorldTest, EveryComponentWithAnUpdateIsUpdatedThroughComingsAndGoings) {
  World w;
  Counts early, late1, lateOnly, spawned;
  std::vector<int> trace;
  GameObject* go = w.CreateObject("Things");
  for (int i = 0; i < 40; ++i) go->AddComponent<Plain>();
  auto* a = go->AddComponent<Updater>();
  a->n = &late1;
  a->order = 5;
  a->trace = &trace;
  auto* b = w.CreateObject("Early")->AddComponent<Updater>();
  b->n = &early;
  b->order = -5;
  b->trace = &trace;
  auto* l = go->AddComponent<LateOnly>();
  l->n = &lateOnly;
  w.Step(0.016f);
  w.Step(0.016f);
  EXPECT_EQ(early.updates, 2);
  EXPECT_EQ(late1.updates, 2);
  EXPECT_EQ(lateOnly.lates, 2);
  EXPECT_EQ(trace, (std::vector<int>{-5, 5, -5, 5}));
  // One comes during an Update: its first Update is in the next frame. One goes.
  go->AddComponent<Spawner>()->child = &spawned;
  for (int i = 0; i < 20; ++i) go->AddComponent<Plain>();
  w.Step(0.016f);
  EXPECT_EQ(spawned.updates, 0);
  w.Destroy(l);
  w.Step(0.016f);
  w.Step(0.016f);
  EXPECT_EQ(spawned.updates, 2);
  EXPECT_EQ(early.updates, 5);
  EXPECT_EQ(late1.updates, 5);
  EXPECT_EQ(lateOnly.lates, 3);  // it was destroyed at the end of the fourth frame
}

// The game-time wall clock moves with the world's unscaled frame time only: paused or not, and
// however long a frame takes to draw.
TEST(GameTimeClock, RunsWithTheWorldsUnscaledTime) {
  using namespace std::chrono;
  World w;
  World::Scope current(w);
  const system_clock::time_point start = sys_days{year{2025} / 1 / 1};
  w.Clock().wallClock = std::make_shared<GameTimeClock>(start);
  EXPECT_EQ(Time::UtcNow(), start);
  w.Step(0.5f);
  Time::SetTimeScale(0);
  w.Step(0.25f);
  EXPECT_NEAR(duration<double>(Time::UtcNow() - start).count(), 0.75, 1e-6);
}
