#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace eng;

namespace {
// What a world's services and components saw, in order: the test's own list, which outlives the
// world (a world's first service, so it goes last).
using Trace = std::vector<std::string>;
struct TraceTo {
  Trace* list = nullptr;
  void Add(std::string what) const {
    if (list) list->push_back(std::move(what));
  }
};

struct Counter {
  int n = 0;
};
struct Older {
  explicit Older(World& w) : trace(w.Service<TraceTo>()) {}
  ~Older() { trace.Add("~Older"); }
  TraceTo trace;
};
// Made from its world, asks for another service while it goes.
struct Newer {
  explicit Newer(World& w) : world(w), trace(w.Service<TraceTo>()) {}
  ~Newer() {
    trace.Add("~Newer");
    Service<Counter>().n = 7;  // made anew during teardown, and destroyed too
  }
  World& world;
  TraceTo trace;
};

// Uses a service from its OnDestroy, and notes which world its callbacks run in.
class User : public Component {
  TYPE_INFO(User, Component)
 public:
  World* ranIn = nullptr;
  void Awake() override { ranIn = World::Current(); }
  void OnDestroy() override {
    world().Service<TraceTo>().Add("OnDestroy with counter " + std::to_string(Service<Counter>().n));
  }
};
REGISTER_COMPONENT(User)

class ServicesTest : public ::testing::Test {};
}  // namespace

TEST_F(ServicesTest, OneInstancePerTypeMadeOnFirstUseAndGoneWithTheWorld) {
  Trace seen;
  {
    World w;
    w.Service<TraceTo>().list = &seen;
    EXPECT_EQ(w.FindService<Counter>(), nullptr);
    Service<Counter>().n = 3;
    EXPECT_EQ(&w.Service<Counter>(), w.FindService<Counter>());
    EXPECT_EQ(Service<Counter>().n, 3);
    w.Service<Older>();
    w.Service<Newer>();
    w.CreateObject("U")->AddComponent<User>();
  }
  // Objects first (their OnDestroy still has the services), then the services, newest first; one
  // asked for during the teardown goes as well.
  EXPECT_EQ(seen, (std::vector<std::string>{"OnDestroy with counter 3", "~Newer", "~Older"}));
  World fresh;
  EXPECT_EQ(Service<Counter>().n, 0) << "a new world is a new session";
}

TEST_F(ServicesTest, TheCurrentWorldIsTheNewestLiveOneAndCallbacksRunInTheirOwn) {
  auto a = std::make_unique<World>();
  auto b = std::make_unique<World>();
  EXPECT_EQ(World::Current(), b.get());
  {
    World::Scope use(*a);
    EXPECT_EQ(World::Current(), a.get());
    auto* u = b->CreateObject("U")->AddComponent<User>();
    EXPECT_EQ(u->ranIn, b.get()) << "Awake runs with its own world current";
  }
  EXPECT_EQ(World::Current(), b.get());
  a.reset();  // not the current one: nothing changes
  EXPECT_EQ(World::Current(), b.get());
  auto c = std::make_unique<World>();
  b.reset();  // out of order: the newest live world stays current
  EXPECT_EQ(World::Current(), c.get());
  c.reset();
  EXPECT_EQ(World::Current(), nullptr);
}

TEST_F(ServicesTest, EachWorldKeepsItsOwnClockSeedAndLog) {
  World a;
  Random::Seed(5);
  Time::SetTimeScale(0.5f);
  a.Step(0.1f);
  LogCapture heardInA;
  {
    World b;
    EXPECT_EQ(Random::CurrentSeed(), 12345u);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_EQ(Time::frameCount(), 0);
    Log::SetConsole(false);
    Log::Info("only b");
  }
  EXPECT_EQ(Random::CurrentSeed(), 5u);
  EXPECT_FLOAT_EQ(float(Time::time()), 0.05f);
  EXPECT_EQ(Time::frameCount(), 1);
  EXPECT_FALSE(heardInA.Contains("only b"));
}

TEST(NoWorld, TimeReadsAsAtTheStartAndTheLogGoesToTheConsole) {
  ASSERT_EQ(World::Current(), nullptr);
  EXPECT_EQ(Time::time(), 0.0);
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_EQ(Time::frameCount(), 0);
  Time::SetTimeScale(3);  // nothing to set
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_GT(Time::UtcNow().time_since_epoch().count(), 0);
  Log::Info("a line with no world: console only");
}

TEST(NoWorldDeathTest, ASessionServiceWithNoWorldStopsWithItsName) {
  ASSERT_EQ(World::Current(), nullptr);
  EXPECT_DEATH(Random::Value(), "used with no world running");
  EXPECT_DEATH(LogCapture capture, "LogCapture");
}
