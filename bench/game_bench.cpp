// The game itself, headless: booting to play, and one frame of the level once it runs.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocCounters.h"
#include "bench/BenchGame.h"
#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "game/GameApp.h"
#include "game/core/GameManager.h"

namespace {

using bench::InGameplay;
using bench::TempDir;

// The game's hooks with the console off for the run (its log lines would drown the figures).
eng::AppHooks QuietHooks() {
  eng::AppHooks h = game::MakeAppHooks();
  h.onWorld = [](eng::World&) { eng::Log::SetConsole(false); };
  return h;
}

eng::AppOptions HeadlessOptions(const TempDir& dir) {
  eng::AppOptions o;
  o.headless = true;
  o.dataDir = dir.path.string();
  return o;
}

// Wall time from a cold start (fresh save) to the first frame of play, quitting included.
void BM_HeadlessBootToGameplay(benchmark::State& state) {
  int64_t frames = 0;
  for (auto _ : state) {
    TempDir dir("game-bench");
    eng::AppSession s;
    if (!s.Start(HeadlessOptions(dir), QuietHooks())) {
      state.SkipWithError("the game did not start");
      break;
    }
    int i = 0;
    for (; i < 2000 && !InGameplay(); ++i) s.Frame();
    frames = i;
    s.Finish();
    if (!InGameplay() && i >= 2000) {
      state.SkipWithError("never reached gameplay");
      break;
    }
  }
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_HeadlessBootToGameplay)->Unit(benchmark::kMillisecond)->Iterations(5);

// One frame of the running level (after a couple of seconds of play), and the heap allocations
// of such a frame: in the steady state there should be none.
void BM_LevelFrame(benchmark::State& state) {
  TempDir dir("game-bench");
  eng::AppSession s;
  if (!s.Start(HeadlessOptions(dir), QuietHooks())) {
    state.SkipWithError("the game did not start");
    return;
  }
  for (int i = 0; i < 2000 && !InGameplay(); ++i) s.Frame();
  s.RunSeconds(2);
  FrameAllocations allocs;
  for (auto _ : state) {
    allocs.Begin();
    s.Frame();
    allocs.End();
  }
  allocs.Report(state);
  s.Finish();
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

// The same with every shelf of the shop full (price tags showing, the dispenser's fill level
// posed each frame): the shelves stocked through their saves after a first launch.
void BM_StockedLevelFrame(benchmark::State& state) {
  TempDir dir("game-bench");
  const auto sets = bench::FullShelves(HeadlessOptions(dir), QuietHooks());
  if (sets.empty()) {
    state.SkipWithError("no shelves to stock");
    return;
  }
  eng::AppOptions o = HeadlessOptions(dir);
  o.sets = sets;
  eng::AppSession s;
  if (!s.Start(o, QuietHooks())) {
    state.SkipWithError("the game did not start again");
    return;
  }
  for (int i = 0; i < 2000 && !InGameplay(); ++i) s.Frame();
  s.RunSeconds(2);
  FrameAllocations allocs;
  for (auto _ : state) {
    allocs.Begin();
    s.Frame();
    allocs.End();
  }
  allocs.Report(state);
  state.counters["stocked_shelves"] = double(sets.size());
  s.Finish();
}
BENCHMARK(BM_StockedLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
