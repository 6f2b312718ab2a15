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

// Starts the game with `o`, plays two seconds into the level and times one frame per iteration,
// with its heap allocations; skips the benchmark with `failed` when the game does not start.
void TimeSteadyFrames(benchmark::State& state, const eng::AppOptions& o, const char* failed) {
  eng::AppSession s;
  if (!s.Start(o, QuietHooks())) {
    state.SkipWithError(failed);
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

// One frame of the running level (after a couple of seconds of play), and the heap allocations
// of such a frame: in the steady state there should be none.
void BM_LevelFrame(benchmark::State& state) {
  TempDir dir("game-bench");
  TimeSteadyFrames(state, HeadlessOptions(dir), "the game did not start");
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
  state.counters["stocked_shelves"] = double(sets.size());
  TimeSteadyFrames(state, o, "the game did not start again");
}
BENCHMARK(BM_StockedLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
