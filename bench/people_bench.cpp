// A frame of the real level with people walking and queueing (the people demo turned up to the
// benchmark's argument: people come from the street ends, queue in the shop, are served and
// leave, the rest wander), and where its time goes: the crowd step, physics, the behaviours,
// the people's animation (the rig posing the figures) and the render phase, each timed around
// its place in the frame. With 0 the demo stays off: the same level without people.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/AllocCounters.h"
#include "engine/core/Component.h"
#include "bench/BenchGame.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/platform/App.h"
#include "game/GameApp.h"
#include "game/characters/PeopleDemo.h"
#include "game/core/GameManager.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomersManager.h"
#include "game/store/CashierSpot.h"
#include "game/store/checkout/CashierGameplayManager.h"
#include "game/store/checkout/InteractWithCashierSpotBehaviour.h"

namespace {

using bench::InGameplay;
using bench::TempDir;

using Clock = std::chrono::steady_clock;

// The game's hooks with the console off for the run (its log lines would drown the figures).
eng::AppHooks QuietHooks() {
  eng::AppHooks h = game::MakeAppHooks();
  h.onWorld = [](eng::World&) { eng::Log::SetConsole(false); };
  return h;
}

// Seconds spent and heap blocks taken between a start and a stop mark, summed over the frames.
struct Span {
  Clock::time_point started;
  uint64_t allocsAtStart = 0;
  double total = 0;
  uint64_t allocs = 0;
  void Start() {
    allocsAtStart = alloc_count::ThisThread().allocations;
    started = Clock::now();
  }
  void Stop() {
    total += std::chrono::duration<double>(Clock::now() - started).count();
    allocs += alloc_count::ThisThread().allocations - allocsAtStart;
  }
};
Span gNav, gPhysics, gBehaviours, gAnimation, gRender;

// Marks on both sides of the behaviours' update (order 50) and of the animators' (order 100).
class SpanMark : public eng::Component {
  TYPE_INFO(SpanMark, eng::Component)
 public:
  int order = 0;
  Span* update = nullptr;
  Span* late = nullptr;
  bool start = true;
  int ExecutionOrder() const override { return order; }
  void Update() override {
    if (update) start ? update->Start() : update->Stop();
  }
  void LateUpdate() override {
    if (late) start ? late->Start() : late->Stop();
  }
};

void Bracket(eng::World& w, eng::Phase phase, Span& span) {
  w.AddSystem(phase, [&span] { span.Start(); }, -1000000);
  w.AddSystem(phase, [&span] { span.Stop(); }, 1000000);
}

// Times the frames of the running session, split by part (see the top of the file).
void Measure(benchmark::State& state, eng::AppSession& s, eng::World& w, double people) {
  Bracket(w, eng::Phase::Navigation, gNav);
  Bracket(w, eng::Phase::Physics, gPhysics);
  Bracket(w, eng::Phase::Render, gRender);
  eng::GameObject* marks = w.CreateObject("BenchMarks");
  auto mark = [&](int order, Span* update, Span* late, bool start) {
    auto* m = marks->AddComponent<SpanMark>();
    m->order = order;
    m->update = update;
    m->late = late;
    m->start = start;
  };
  mark(49, &gBehaviours, nullptr, true);
  mark(51, &gBehaviours, nullptr, false);
  mark(99, nullptr, &gAnimation, true);
  mark(101, nullptr, &gAnimation, false);
  s.Frame();  // the marks start here
  gNav = gPhysics = gBehaviours = gAnimation = gRender = Span{};

  double frameTotal = 0;
  int64_t frames = 0;
  FrameAllocations allocs;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    allocs.Begin();
    s.Frame();
    allocs.End();
    frameTotal += std::chrono::duration<double>(Clock::now() - t0).count();
    ++frames;
  }
  allocs.Report(state);
  const double n = double(std::max<int64_t>(frames, 1));
  state.counters["people"] = people;
  state.counters["nav_us"] = gNav.total / n * 1e6;
  state.counters["physics_us"] = gPhysics.total / n * 1e6;
  state.counters["nav_allocs_per_frame"] = double(gNav.allocs) / n;
  state.counters["physics_allocs_per_frame"] = double(gPhysics.allocs) / n;
  state.counters["behaviours_us"] = gBehaviours.total / n * 1e6;
  state.counters["animation_us"] = gAnimation.total / n * 1e6;
  state.counters["render_us"] = gRender.total / n * 1e6;
  // The whole frame, and the simulation of the frame (crowd, physics, behaviours, animation),
  // each against the crowd step.
  state.counters["frame_per_nav"] = gNav.total > 0 ? frameTotal / gNav.total : 0;
  state.counters["sim_per_nav"] =
      gNav.total > 0 ? (gNav.total + gPhysics.total + gBehaviours.total + gAnimation.total) / gNav.total : 0;
}

void BM_LevelFrameWithPeople(benchmark::State& state) {
  const int wanted = int(state.range(0));
  TempDir dir("people-bench");
  eng::AppOptions o;
  o.headless = true;
  o.dataDir = dir.path.string();
  if (wanted > 0) o.debug = {"people-demo"};
  eng::AppSession s;
  if (!s.Start(o, QuietHooks())) {
    state.SkipWithError("the game did not start");
    return;
  }
  for (int i = 0; i < 2000 && !InGameplay(); ++i) s.Frame();
  eng::World& w = s.GetWorld();
  auto* demo = w.FindObjectOfType<game::PeopleDemo>();
  if (wanted > 0 && (!demo || !demo->IsOn())) {
    state.SkipWithError("no people demo in the level");
    return;
  }
  if (demo) {
    demo->count = wanted;
    demo->spawnEvery = 0.3f;
  }
  // Until they are all about and the first have been served.
  s.RunSeconds(25);
  const auto people = w.FindObjectsOfType<game::Customer>().size();

  Measure(state, s, w, double(people));
  s.Finish();
}
BENCHMARK(BM_LevelFrameWithPeople)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// The shop at work: the tutorial done, every shelf full, a cashier worker serving at the desk,
// a full street (18 people) and as many customers in the shop as the level allows (cabins + 2),
// shopping, queueing and being served; split as above, plus the customers manager's own part
// (its late update and call routine run inside "frame"). "served" counts the sales completed
// during the timed frames, "spawns_per_game_s" the passers-by spawned (each an allocating frame).
void BM_ShopFrameFullStreet(benchmark::State& state) {
  TempDir dir("people-bench");
  eng::AppOptions o;
  o.headless = true;
  o.dataDir = dir.path.string();
  o.sets = bench::FullShelves(o, QuietHooks());
  if (o.sets.empty()) {
    state.SkipWithError("no shelves to stock");
    return;
  }
  o.sets.push_back({"IsTutorialCompleted", "1"});
  eng::AppSession s;
  if (!s.Start(o, QuietHooks())) {
    state.SkipWithError("the game did not start");
    return;
  }
  for (int i = 0; i < 2000 && !InGameplay(); ++i) s.Frame();
  eng::World& w = s.GetWorld();
  auto* manager = w.FindObjectOfType<game::CustomersManager>();
  game::LevelController* level = game::LevelController::Current();
  game::CashierGameplayManager* desk =
      level && !level->cashierSpots.empty() && level->cashierSpots.front() ? level->cashierSpots.front()->GameplayManager()
                                                                          : nullptr;
  if (!manager || !desk || !desk->exitPoint) {
    state.SkipWithError("no customers manager or checkout desk in the level");
    return;
  }
  // The worker, from the customers' template, takes the desk from the cashier's side.
  eng::GameObject* worker =
      eng::data::Spawn(w, "Customer", desk->exitPoint->position(), eng::math::Euler(0, 0, 0), level->gameObject());
  if (!worker) {
    state.SkipWithError("no customer template for the worker");
    return;
  }
  worker->SetName("Cashier Worker");
  game::BehaviourManager* job = worker->GetComponent<game::Customer>()->GetBehaviourManager();
  desk->cashierWorker = worker;
  job->StartABehaviour(job->AddBehaviour<game::InteractWithCashierSpotBehaviour>());
  // Customers come quickly, and the street is filled up to its limit.
  manager->baseCustomerCallDelay = 4;
  auto fill = [&] {
    for (int i = 0; i < manager->maxCustomerCount; ++i) manager->TopUpStreet();
  };
  s.RunSeconds(2);
  fill();
  s.RunSeconds(30);
  fill();
  s.Frame();
  state.counters["street"] = double(manager->passiveCustomers.size());
  state.counters["active"] = double(manager->customers.size());
  state.counters["active_max"] = double(manager->MaxActiveCustomerCount());
  const int servedBefore = game::CashierGameplayManager::TotalCheckoutCount();
  const int spawnedBefore = manager->SpawnCount();
  const double started = eng::Time::time();
  Measure(state, s, w, double(w.FindObjectsOfType<game::Customer>().size()));
  state.counters["served"] = double(game::CashierGameplayManager::TotalCheckoutCount() - servedBefore);
  // People spawned from a template per second of game time: each is an allocating frame.
  const double seconds = eng::Time::time() - started;
  state.counters["spawns_per_game_s"] = seconds > 0 ? double(manager->SpawnCount() - spawnedBefore) / seconds : 0;
  s.Finish();
}
BENCHMARK(BM_ShopFrameFullStreet)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
