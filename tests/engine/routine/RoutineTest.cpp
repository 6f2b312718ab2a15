/*
 * Runs routines on a host component, steps the world in frames of 1/60 s and checks on which frame
 * each one resumes. StartRoutine runs a body at once up to its first wait, so a test can see
 * effects before a frame has passed; later effects need Frames. Bodies report through references
 * to the log or to counters, which must outlive them. The last test mixes endless routines with a
 * component that starts a new one per frame, and counts heap allocations.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "tests/support/SessionTest.h"
#include "engine/core/World.h"
#include "engine/routine/Routine.h"
#include "tests/support/AllocCounter.h"

using namespace eng;

namespace {
class Host : public Component {
  TYPE_INFO(Host, Component)
};

struct RoutineTest : SessionTest {
  void SetUp() override { host = world().CreateObject("Host")->AddComponent<Host>(); }
  void Frames(int n, float dt = 1.f / 60) { Step(n, dt); }
  Host* host = nullptr;
  std::vector<std::string> log;
};

Routine Steps(std::vector<std::string>& log) {
  log.push_back("start");
  co_await NextFrame();
  log.push_back("frame " + std::to_string(Time::frameCount()));
  co_await WaitSeconds(0.5f);
  log.push_back("half");
}

Routine Inner(std::vector<std::string>& log) {
  log.push_back("inner");
  co_await NextFrame();
  log.push_back("inner done");
}
Routine Outer(std::vector<std::string>& log) {
  co_await Inner(log);
  log.push_back("outer done");
}
}  // namespace

TEST_F(RoutineTest, RunsUntilFirstWaitThenResumesOnTime) {
  StartRoutine(host, Steps(log));
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  Frames(1);
  EXPECT_EQ(log.back(), "frame 1");
  Frames(29);  // 0.483 s after the wait began
  EXPECT_EQ(log.size(), 2u);
  // 31 frames make 0.517 s. Checking after 29 and 31 keeps clear of frame 30, where rounding of
  // the summed steps would decide.
  Frames(2);
  EXPECT_EQ(log.back(), "half");
  EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEnd) {
  StartRoutine(host, Outer(log));
  EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
  Frames(1);
  // The end of the inner routine resumes the outer one within the same frame; a handover that cost
  // a frame would leave "outer done" missing here.
  EXPECT_EQ(log, (std::vector<std::string>{"inner", "inner done", "outer done"}));
}

TEST_F(RoutineTest, StopsWhenOwnerObjectGoesInactiveOrIsDestroyed) {
  auto h = StartRoutine(host, Steps(log));
  host->gameObject()->SetActive(false);
  Frames(60);
  EXPECT_FALSE(Routines::IsRunning(h));
  EXPECT_EQ(log.size(), 1u);

  host->gameObject()->SetActive(true);
  log.clear();
  h = StartRoutine(host, Steps(log));
  world().Destroy(host->gameObject());
  Frames(60);
  EXPECT_FALSE(Routines::IsRunning(h));
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesScaledWaitsOnly) {
  int scaled = 0, real = 0;
  // The closures need names: a coroutine reads its captures through the closure object, so a
  // temporary one would be gone by the first resume.
  auto a = [&]() -> Routine { co_await WaitSeconds(0.1f); ++scaled; };
  auto b = [&]() -> Routine { co_await WaitRealSeconds(0.1f); ++real; };
  StartRoutine(host, a());
  StartRoutine(host, b());
  Time::SetTimeScale(0);
  // 0.33 s of real time, well over the 0.1 s wait, but 0 s of scaled time.
  Frames(20);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(real, 1);
  Time::SetTimeScale(1);
  Frames(10);
  EXPECT_EQ(scaled, 1);
}

TEST_F(RoutineTest, WaitUntilAndAfterUpdates) {
  bool flag = false;
  int order = 0, afterAt = -1, untilAt = -1;
  auto u = [&]() -> Routine {
    co_await WaitUntil([&] { return flag; });
    untilAt = order++;
  };
  auto e = [&]() -> Routine {
    co_await AfterUpdates();
    afterAt = order++;
  };
  StartRoutine(host, u());
  StartRoutine(host, e());
  Frames(3);
  EXPECT_EQ(afterAt, 0);
  EXPECT_EQ(untilAt, -1);
  flag = true;
  Frames(1);
  EXPECT_EQ(untilAt, 1);
}

TEST_F(RoutineTest, StopFromInsideItself) {
  RoutineHandle self;
  int after = 0;
  auto r = [&]() -> Routine {
    // This wait lets StartRoutine return and fill in self; without it the stop below would get an
    // empty handle.
    co_await NextFrame();
    StopRoutine(self);
    co_await NextFrame();
    ++after;
  };
  self = StartRoutine(host, r());
  Frames(5);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(Routines::IsRunning(self));
}

namespace {
Routine Ticker(int& n) {
  for (;;) {
    ++n;
    co_await WaitSeconds(0.05f);
    co_await NextFrame();
    co_await AfterUpdates();
  }
}
// Counts once per rise of the flag: the second wait holds it until the flag falls, or a flag left
// true would be counted repeatedly.
Routine Poller(int& n, const bool& flag) {
  for (;;) {
    co_await WaitUntil([&flag] { return flag; });
    ++n;
    co_await WaitWhile([&flag] { return flag; });
  }
}
Routine OneShot(int& n) {
  co_await NextFrame();
  ++n;
}
// Starts a short routine every frame, as an animation parameter eased per change does.
class Restarter : public Component {
  TYPE_INFO(Restarter, Component)
 public:
  int ran = 0;
  void Update() override { StartRoutine(this, OneShot(ran)); }
};
}  // namespace

// Once warm, frames with routines waiting, polling and starting anew take nothing from the heap.
TEST_F(RoutineTest, SteadyFramesAllocateNothing) {
  if (!pool::Pooling()) GTEST_SKIP() << "routine frames come straight from the heap in sanitizer builds";
  int ticks = 0, polls = 0;
  bool flag = false;
  StartRoutine(host, Ticker(ticks));
  StartRoutine(host, Poller(polls, flag));
  auto* restarter = world().CreateObject("Restarter")->AddComponent<Restarter>();
  auto flipEvery = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      if (i % 7 == 0) flag = !flag;
      Frames(1);
    }
  };
  flipEvery(60);
  const int ticksBefore = ticks, pollsBefore = polls, ranBefore = restarter->ran;
  alloc_count::Scope scope;
  flipEvery(120);
  EXPECT_EQ(scope.Taken().allocations, 0u);
  EXPECT_GT(ticks, ticksBefore);
  EXPECT_GT(polls, pollsBefore);
  // Each one-shot finishes a frame after its start, so the one pending at the snapshot makes up
  // for the one still pending now.
  EXPECT_EQ(restarter->ran - ranBefore, 120);
}
