// Walking agents: arrival, stop and resume, warp, queues, crowds, importance, manual moves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavWorld.h"
#include "tests/engine/nav/TestLevel.h"
#include "tests/support/SessionTest.h"

namespace {

using eng::Vec3;
using eng::nav::AgentId;
using eng::nav::AgentParams;
using eng::nav::BuildBox;
using eng::nav::NavWorld;
using eng::nav::PathStatus;
using navtest::Furniture;
using navtest::InsideFootprint;
using navtest::Level;

constexpr float kDt = 1.f / 60.f;

// Height is left out, so a target a little above or below the surface of the mesh does not add to
// the distance.
float Dist2D(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Gives each test a freshly built level and the same random seed, so a failure repeats. The tests
// drive the world by hand through RunUntil and Run, at a fixed 60 steps a second.
class NavAgentTest : public SessionTest {
 protected:
  void SetUp() override {
    eng::Random::Seed(1);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a world that was
    // not built.
    ASSERT_TRUE(nav.Build(Level()));
  }

  // Steps until done() or the time runs out; false on time-out. each() runs after every step.
  bool RunUntil(float seconds, const std::function<bool()>& done, const std::function<void()>& each = {}) {
    // The number of steps is rounded down. An ASSERT that fails inside each() leaves only that
    // lambda: the test is marked as failed, but the stepping goes on.
    for (int i = 0; i < int(seconds / kDt); ++i) {
      nav.Update(kDt);
      if (each) each();
      if (done && done()) return true;
    }
    // Without a done condition, running out of time is the normal end and counts as success; this
    // is how Run uses it.
    return !done;
  }
  void Run(float seconds, const std::function<void()>& each = {}) { RunUntil(seconds, {}, each); }

  // A lower priority number means a more important agent, as the head-on cases show. The settings
  // not named here keep their defaults.
  AgentParams Params(float stopping = 0.6f, int priority = 50) {
    AgentParams p;
    p.stoppingDistance = stopping;
    p.avoidancePriority = priority;
    return p;
  }

  NavWorld nav;
};

// One way of arriving: the stopping distance, whether the agent brakes, and how far from the
// target it may be once its path has ended.
struct ArrivalCase {
  const char* name;
  float stopping;
  bool autoBraking;
  float within;
};

class NavArrivalTest : public NavAgentTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(NavArrivalTest, StopsWithinStoppingDistanceAndStaysPut) {
  const ArrivalCase& c = GetParam();
  AgentParams p = Params(c.stopping);
  p.autoBraking = c.autoBraking;
  AgentId a = nav.AddAgent({-7, 0, -7}, p);
  const Vec3 target(-2, 0, -2.5f);
  ASSERT_TRUE(nav.SetDestination(a, target));
  float fastestNearEnd = 0;
  // An agent drops its path on arrival, so the tests wait for HasPath to turn false.
  ASSERT_TRUE(RunUntil(
      10, [&] { return !nav.HasPath(a); },
      [&] {
        // Keeps the highest speed seen in the last 15 cm. It stays 0 when the agent stops before
        // it gets that near.
        if (Dist2D(nav.Position(a), target) < 0.15f) fastestNearEnd = std::max(fastestNearEnd, glm::length(nav.Velocity(a)));
      }));
  EXPECT_LE(Dist2D(nav.Position(a), target), c.within);
  EXPECT_LE(nav.RemainingDistance(a), c.stopping + 1e-4f);
  if (c.autoBraking) {
    EXPECT_LT(fastestNearEnd, 2.f);  // it braked into the point
  }

  // No creeping, orbiting or jitter afterwards.
  Vec3 rest = nav.Position(a);
  // Every frame is compared with the same resting place, not with the frame before, so a slow
  // drift adds up and is caught.
  Run(2, [&] {
    ASSERT_LT(glm::distance(nav.Position(a), rest), 1e-4f);
    ASSERT_EQ(nav.Velocity(a), Vec3(0.f));
  });
  // The status outlives the path: it still says Complete after arrival.
  EXPECT_EQ(nav.GetPathStatus(a), PathStatus::Complete);
}

// A braking agent must end within a third of its stopping distance (0.3 gives 0.1, 0.6 gives 0.2).
// Without braking it may stop anywhere inside the whole distance.
INSTANTIATE_TEST_SUITE_P(Cases, NavArrivalTest,
                         ::testing::Values(ArrivalCase{"Small", 0.3f, true, 0.1f},
                                           ArrivalCase{"Tiny", 0.05f, true, 0.05f / 3},
                                           ArrivalCase{"Default", 0.6f, true, 0.2f},
                                           ArrivalCase{"NoBraking", 0.6f, false, 0.6f},
                                           ArrivalCase{"NoBrakingLarge", 1.5f, false, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavAgentTest, WalksToTheOtherRoomThroughTheDoor) {
  AgentId a = nav.AddAgent({-6, 0, -6}, Params(0.3f));
  ASSERT_TRUE(nav.SetDestination(a, {6, 0, 7}));
  // The path is ready as soon as SetDestination returns; no Update is needed first.
  EXPECT_FALSE(nav.PathPending(a));
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav.CalculatePath({-6, 0, -6}, {6, 0, 7}, corners));
  float len = 0;
  for (size_t i = 1; i < corners.size(); ++i) len += glm::distance(corners[i - 1], corners[i]);
  // The distance left is measured along the path, so it must match the summed lengths between the
  // corners and not the straight line through the wall.
  EXPECT_NEAR(nav.RemainingDistance(a), len, 0.05f);
  float last = nav.RemainingDistance(a);
  bool crossedInDoor = true;
  ASSERT_TRUE(RunUntil(
      15, [&] { return !nav.HasPath(a); },
      [&] {
        Vec3 p = nav.Position(a);
        // The middle wall stands at x = 0. An agent within 10 cm of that line and further from z =
        // 0 than half the door's width has gone through the wall.
        if (std::fabs(p.x) < 0.1f && std::fabs(p.z) > navtest::kDoorHalfWidth) crossedInDoor = false;
        float r = nav.RemainingDistance(a);
        // The step on which the path ends is left out. Before that the distance may grow by no
        // more than 2 cm a step.
        if (nav.HasPath(a)) {
          EXPECT_LE(r, last + 0.02f);
        }
        last = r;
      }));
  EXPECT_TRUE(crossedInDoor);
  EXPECT_LE(Dist2D(nav.Position(a), {6, 0, 7}), 0.1f);
}

TEST_F(NavAgentTest, RemainingDistanceIsInfiniteWithoutADestination) {
  AgentId a = nav.AddAgent({-6, 0, -6});
  // Infinity keeps a test such as "remaining <= stopping distance" from passing for an agent that
  // was never sent anywhere.
  EXPECT_TRUE(std::isinf(nav.RemainingDistance(a)));
  EXPECT_FALSE(nav.HasPath(a));
  EXPECT_EQ(nav.GetPathStatus(a), PathStatus::Invalid);
  EXPECT_EQ(nav.Destination(a), nav.Position(a));
}

TEST_F(NavAgentTest, StoppedFreezesInPlaceAndResumeCarriesOn) {
  AgentId a = nav.AddAgent({-8, 0, -7}, Params(0.3f));
  const Vec3 target(-2, 0, -7);
  ASSERT_TRUE(nav.SetDestination(a, target));
  Run(0.5f);
  nav.SetStopped(a, true);
  EXPECT_TRUE(nav.IsStopped(a));
  Vec3 held = nav.Position(a);
  // Makes sure the agent was really under way; otherwise the freeze below would prove nothing.
  EXPECT_GT(Dist2D(held, {-8, 0, -7}), 0.5f);
  Run(1.f, [&] {
    ASSERT_EQ(nav.Position(a), held);
    ASSERT_EQ(nav.Velocity(a), Vec3(0.f));
  });
  EXPECT_TRUE(nav.HasPath(a));
  // The route runs straight along z = -7, so the path length equals the plain distance. Stopping
  // keeps the path, and with it the distance still to go.
  EXPECT_NEAR(nav.RemainingDistance(a), Dist2D(held, target), 0.05f);
  nav.SetStopped(a, false);
  ASSERT_TRUE(RunUntil(5, [&] { return !nav.HasPath(a); }));
  EXPECT_LE(Dist2D(nav.Position(a), target), 0.1f);
}

TEST_F(NavAgentTest, ResetPathHaltsWhereItIs) {
  AgentId a = nav.AddAgent({-8, 0, -7});
  ASSERT_TRUE(nav.SetDestination(a, {-2, 0, -7}));
  Run(0.5f);
  nav.ResetPath(a);
  // Read without another Update and compared exactly later: the agent does not coast to a halt.
  // Unlike SetStopped, the path itself is gone.
  Vec3 held = nav.Position(a);
  EXPECT_FALSE(nav.HasPath(a));
  EXPECT_TRUE(std::isinf(nav.RemainingDistance(a)));
  Run(1.f);
  EXPECT_EQ(nav.Position(a), held);
}

TEST_F(NavAgentTest, WarpTeleportsOntoTheMeshOnly) {
  AgentId a = nav.AddAgent({-8, 0, -7});
  ASSERT_TRUE(nav.SetDestination(a, {-2, 0, -7}));
  ASSERT_TRUE(nav.Warp(a, {6, 0.3f, 6.5f}));  // a little above the floor in the other room
  // The height of 0.3 is dropped: the warp lands on the floor.
  EXPECT_LT(glm::distance(nav.Position(a), Vec3(6, 0, 6.5f)), 0.05f);
  EXPECT_FALSE(nav.HasPath(a));
  Vec3 at = nav.Position(a);
  EXPECT_FALSE(nav.Warp(a, {-30, 0, 0}));
  EXPECT_FALSE(nav.Warp(a, {5, 0.4f, 5}));  // inside the table
  // A refused warp changes nothing, whether the point is far outside the level or in the middle of
  // a solid.
  EXPECT_EQ(nav.Position(a), at);
  Run(0.5f);
  // The destination from before the warp must not draw the agent back.
  EXPECT_EQ(nav.Position(a), at);
  // It walks from where it was put.
  ASSERT_TRUE(nav.SetDestination(a, {7, 0, 8}));
  ASSERT_TRUE(RunUntil(5, [&] { return !nav.HasPath(a); }));
  EXPECT_LE(Dist2D(nav.Position(a), {7, 0, 8}), 0.2f);
}

TEST_F(NavAgentTest, DestinationOffTheMeshIsRefused) {
  AgentId a = nav.AddAgent({-8, 0, -7});
  EXPECT_FALSE(nav.SetDestination(a, {-30, 0, 0}));
  // A refused destination leaves an agent that had no path without one.
  EXPECT_FALSE(nav.HasPath(a));
  // Snapped when close: into the counter's footprint ends next to it.
  EXPECT_TRUE(nav.SetDestination(a, {-5, 0.5f, 3}));
  // The call succeeds although the point lies in the counter, so callers that need the real end
  // point have to ask Destination for it.
  EXPECT_FALSE(InsideFootprint(Furniture()[0], nav.Destination(a)));
  EXPECT_LT(Dist2D(nav.Destination(a), {-5, 0, 3}), 1.f);
}

TEST_F(NavAgentTest, UnreachableTargetWalksCloseThenGoesOnWhenTheWayOpens) {
  // The box reaches 0.8 m to each side of the middle of a door 1.4 m wide, so it closes it
  // completely.
  auto door = nav.AddBoxObstacle({0, 0.5f, 0}, {0.3f, 0.5f, 0.8f});
  // Obstacles reach the mesh in Update, so the door is still open to path searches until this
  // step.
  nav.Update(kDt);
  AgentId a = nav.AddAgent({-6, 0, -3}, Params(0.3f));
  const Vec3 target(5, 0, 2);
  // False here does not mean that nothing happened: the agent has a partial path and will walk it.
  EXPECT_FALSE(nav.SetDestination(a, target));
  EXPECT_EQ(nav.GetPathStatus(a), PathStatus::Partial);
  // It heads for the closest reachable point, against the middle wall, and waits there.
  const Vec3 closest = nav.Destination(a);
  EXPECT_LT(closest.x, 0.f);
  EXPECT_GT(closest.x, -1.f);
  EXPECT_NEAR(closest.z, target.z, 0.3f);
  ASSERT_TRUE(RunUntil(8, [&] { return !nav.HasPath(a); }));
  EXPECT_LE(Dist2D(nav.Position(a), closest), 0.3f);

  nav.RemoveObstacle(door);
  // Opening the way makes the old result stale. The agent had already arrived and has no path, yet
  // it counts as pending, with an infinite distance, until the next Update searches again.
  EXPECT_TRUE(nav.PathPending(a));
  EXPECT_TRUE(std::isinf(nav.RemainingDistance(a)));
  nav.Update(kDt);
  EXPECT_FALSE(nav.PathPending(a));
  EXPECT_EQ(nav.GetPathStatus(a), PathStatus::Complete);
  // No second SetDestination was made: the agent remembered the target it was first given, not
  // just the closest point it reached.
  EXPECT_TRUE(nav.HasPath(a));
  ASSERT_TRUE(RunUntil(8, [&] { return !nav.HasPath(a); }));
  EXPECT_LE(Dist2D(nav.Position(a), target), 0.1f);
}

TEST_F(NavAgentTest, ObstacleOnThePathIsWalkedAround) {
  AgentId a = nav.AddAgent({-8, 0, 7}, Params(0.3f));
  ASSERT_TRUE(nav.SetDestination(a, {-2, 0, 7}));
  // The agent is already walking when the crate appears, so the path it follows has to be replaced
  // on the way.
  Run(0.3f);
  const BuildBox crate{{-5, 0.4f, 7}, {0.6f, 0.4f, 0.6f}};
  nav.AddBoxObstacle(crate.center, crate.halfExtents);
  ASSERT_TRUE(RunUntil(
      8, [&] { return !nav.HasPath(a); }, [&] { ASSERT_FALSE(InsideFootprint(crate, nav.Position(a))); }));
  EXPECT_LE(Dist2D(nav.Position(a), {-2, 0, 7}), 0.1f);
}

TEST_F(NavAgentTest, ObstacleDroppedOnAStandingAgentPushesItOut) {
  AgentId a = nav.AddAgent({-5, 0, -6});
  nav.AddBoxObstacle({-5, 0.5f, -6}, {1.f, 0.5f, 1.f});
  nav.Update(kDt);
  Vec3 p = nav.Position(a);
  EXPECT_TRUE(nav.IsOnNavMesh(a));
  // The box reaches 1 m from its centre along X and Z. A point is outside when the larger of its
  // two offsets is at least 1.
  EXPECT_GE(std::max(std::fabs(p.x + 5), std::fabs(p.z + 6)), 1.f);
  // The upper bound shows that it was moved to somewhere near the box and not across the room.
  EXPECT_LT(Dist2D(p, {-5, 0, -6}), 2.f);
}

// Six points of a queue, 1.5 m apart, and a seventh agent going past them.
TEST_F(NavAgentTest, QueueAgentsReachTheirPointsAndHoldThem) {
  std::vector<Vec3> points;
  // The queue stands on x = -3, with z running from -8 to -0.5.
  for (int i = 0; i < 6; ++i) points.push_back({-3, 0, -8.f + 1.5f * float(i)});
  points.push_back({-8, 0, -2});  // elsewhere: the way there passes the queue
  std::vector<AgentId> ids;
  for (int i = 0; i < 7; ++i) {
    // They start in the other room in rows of three, at z = -6, -4.5 and -3, so all seven have to
    // share the door.
    AgentId id = nav.AddAgent({4.f + float(i % 3), 0, -6.f + 1.5f * float(i / 3)}, Params(0.3f));
    ASSERT_TRUE(nav.SetDestination(id, points[size_t(i)]));
    ids.push_back(id);
  }
  // Having no path is not enough, since an agent could have given up elsewhere: each must also be
  // near its own point.
  auto allThere = [&] {
    for (size_t i = 0; i < ids.size(); ++i)
      if (nav.HasPath(ids[i]) || Dist2D(nav.Position(ids[i]), points[i]) > 0.3f) return false;
    return true;
  };
  ASSERT_TRUE(RunUntil(40, allThere));
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_LE(Dist2D(nav.Position(ids[i]), points[i]), 0.1f) << i;

  // Walkers cross the line between the points; the queue stays put.
  std::vector<Vec3> held;
  for (AgentId id : ids) held.push_back(nav.Position(id));
  std::vector<AgentId> walkers;
  for (int i = 0; i < 3; ++i) {
    // The walkers cross x = -3 at about z = -6.96, -3.96 and -0.96, each between two queue points.
    AgentId w = nav.AddAgent({-6, 0, -7.2f + 3.f * float(i)}, Params(0.3f));
    ASSERT_TRUE(nav.SetDestination(w, {-1, 0, -6.8f + 3.f * float(i)}));
    walkers.push_back(w);
  }
  ASSERT_TRUE(RunUntil(15, [&] {
    for (AgentId w : walkers)
      if (nav.HasPath(w)) return false;
    return true;
  }));
  // They ended beyond the line of the queue and did not give up in front of it.
  for (AgentId w : walkers) EXPECT_GT(nav.Position(w).x, -2.f);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_LT(Dist2D(nav.Position(ids[i]), held[i]), 1e-4f) << i;
}

// Fifteen agents each way through the 1.4 m door.
TEST_F(NavAgentTest, CrowdThroughTheDoorDoesNotLock) {
  std::vector<AgentId> ids;
  std::vector<Vec3> targets;
  for (int i = 0; i < 30; ++i) {
    // Even numbers start on the +X side and odd ones on the -X side; k counts the places within a
    // side, from 0 to 14.
    int side = i % 2 == 0 ? 1 : -1, k = i / 2;
    // A block of 5 x 3 places on each side, clear of the furniture, with room to walk between.
    Vec3 from(side * (1.5f + float(k % 5) * 1.8f), 0, -5.6f - float(k / 5) * 1.7f);
    // The same place mirrored in X, so each agent walks to where one from the other side started.
    // Agent 0 goes from x = 1.5 to -1.5, and agent 1 the other way.
    Vec3 to(-side * (1.5f + float(k % 5) * 1.8f), 0, -5.6f - float(k / 5) * 1.7f);
    AgentParams p = Params(0.3f);
    // Speeds run from 2.0 to 2.4 by column, so the groups do not move in step.
    p.speed = 2.f + 0.1f * float(k % 5);
    AgentId id = nav.AddAgent(from, p);
    ASSERT_TRUE(nav.SetDestination(id, to));
    ids.push_back(id);
    targets.push_back(to);
  }
  // A jam at the door shows up as a time-out.
  ASSERT_TRUE(RunUntil(120, [&] {
    for (AgentId id : ids)
      if (nav.HasPath(id)) return false;
    return true;
  }));
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_LE(Dist2D(nav.Position(ids[i]), targets[i]), 0.3f) << i;
}

// Everyone wanders between random points while obstacles come and go.
TEST_F(NavAgentTest, NobodyEndsUpInsideFurnitureOrObstacles) {
  std::vector<BuildBox> solid = Furniture();
  const BuildBox crate{{-5, 0.5f, -5}, {0.8f, 0.5f, 0.8f}};
  const BuildBox plank{{5, 0.5f, 1}, {1.5f, 0.5f, 0.2f}, 45};
  std::vector<AgentId> ids;
  // Six agents in each room, 0.7 m apart in a row at z = -8.
  for (int i = 0; i < 12; ++i) ids.push_back(nav.AddAgent({float(i % 2 ? 5 : -5) + 0.7f * float(i / 2 - 3), 0, -8}));
  eng::nav::ObstacleId crateId, plankId;
  int frame = 0;
  // Changes reach the mesh in the next Update: checks start the frame after.
  int crateFrom = 1 << 30;
  // The lambda runs after the Update of its frame. A crate added in frame 60 is therefore on the
  // mesh after the Update of frame 61, which is where its checks begin.
  Run(25, [&] {
    ++frame;
    if (frame == 60) crateId = nav.AddBoxObstacle(crate.center, crate.halfExtents);
    if (frame == 300) plankId = nav.AddBoxObstacle(plank.center, plank.halfExtents, plank.yawDeg);
    if (frame == 900) nav.SetObstacleEnabled(crateId, false);
    if (frame == 1100) nav.SetObstacleEnabled(crateId, true);
    if (frame == 61 || frame == 1101) crateFrom = frame;
    // A switched-off crate may be walked through at once. The run lasts about 1500 frames, so 1 <<
    // 30 stands for a frame that does not come.
    if (frame == 900) crateFrom = 1 << 30;
    for (AgentId id : ids) {
      if (!nav.HasPath(id)) {
        Vec3 p;
        // When no point is found the agent stands still and tries again next frame.
        if (nav.RandomPointAround(nav.Position(id), 6, p)) nav.SetDestination(id, p);
      }
      Vec3 p = nav.Position(id);
      ASSERT_TRUE(nav.IsOnNavMesh(id));
      for (const BuildBox& b : solid) ASSERT_FALSE(InsideFootprint(b, p, 0.05f)) << "frame " << frame;
      if (frame >= crateFrom) {
        ASSERT_FALSE(InsideFootprint(crate, p, 0.05f)) << "frame " << frame;
      }
      if (frame > 300) {
        ASSERT_FALSE(InsideFootprint(plank, p, 0.05f)) << "frame " << frame;
      }
      if (std::fabs(p.z) > navtest::kDoorHalfWidth) {
        ASSERT_GT(std::fabs(p.x), 0.1f) << "in the wall";
      }
    }
  });
}

// The swerves are metres off an agent's own line: the most that A may leave it and the least that
// B must.
struct HeadOnCase {
  const char* name;
  int priorityA, priorityB;
  float maxSwerveA, minSwerveB;
};

class NavHeadOnTest : public NavAgentTest, public ::testing::WithParamInterface<HeadOnCase> {};

// Two agents walk at each other along the same line.
TEST_P(NavHeadOnTest, TheLessImportantStepsAside) {
  const HeadOnCase& c = GetParam();
  AgentId a = nav.AddAgent({-9, 0, 7}, Params(0.3f, c.priorityA));
  // The two lines lie 2 cm apart, so the meeting is not perfectly symmetrical.
  AgentId b = nav.AddAgent({-1, 0, 7.02f}, Params(0.3f, c.priorityB));
  ASSERT_TRUE(nav.SetDestination(a, {-1.5f, 0, 7}));
  ASSERT_TRUE(nav.SetDestination(b, {-8.5f, 0, 7.02f}));
  float swerveA = 0, swerveB = 0;
  ASSERT_TRUE(RunUntil(
      10, [&] { return !nav.HasPath(a) && !nav.HasPath(b); },
      [&] {
        swerveA = std::max(swerveA, std::fabs(nav.Position(a).z - 7));
        swerveB = std::max(swerveB, std::fabs(nav.Position(b).z - 7.02f));
        ASSERT_GE(Dist2D(nav.Position(a), nav.Position(b)), 0.3f);  // no walking through each other
      }));
  EXPECT_LE(swerveA, c.maxSwerveA);
  EXPECT_GE(swerveB, c.minSwerveB);
}

// With priorities 0 and 99 A has to hold its line to 5 cm while B goes round. Equal agents may
// share the work, so those limits are much wider.
INSTANTIATE_TEST_SUITE_P(Cases, NavHeadOnTest,
                         ::testing::Values(HeadOnCase{"AMoreImportant", 0, 99, 0.05f, 0.3f},
                                           HeadOnCase{"Equals", 50, 50, 1.f, 0.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavAgentTest, StandingAgentIsNotPushedByWalkers) {
  AgentId stand = nav.AddAgent({-5, 0, 7});
  Vec3 at = nav.Position(stand);
  AgentId w = nav.AddAgent({-9, 0, 7}, Params(0.3f, 0));  // even the most important
  ASSERT_TRUE(nav.SetDestination(w, {-1, 0, 7}));
  float closest = 100;
  ASSERT_TRUE(RunUntil(
      10, [&] { return !nav.HasPath(w); },
      [&] { closest = std::min(closest, Dist2D(nav.Position(w), at)); }));
  // Exact equality: an agent without a destination does not give way by even a hair.
  EXPECT_EQ(nav.Position(stand), at);
  // The straight way leads right over the standing agent, so the walker has to bend its path to
  // keep this distance.
  EXPECT_GE(closest, 0.5f);
  EXPECT_LE(Dist2D(nav.Position(w), {-1, 0, 7}), 0.1f);
}

TEST_F(NavAgentTest, DisabledAgentIsNotAvoidedAndComesBackWhereItWas) {
  AgentId off = nav.AddAgent({-5, 0, 7});
  Vec3 at = nav.Position(off);
  nav.SetEnabled(off, false);
  EXPECT_FALSE(nav.IsEnabled(off));
  EXPECT_FALSE(nav.IsOnNavMesh(off));
  // A disabled agent takes no orders, even for a point that is on the mesh.
  EXPECT_FALSE(nav.SetDestination(off, {-2, 0, 7}));
  AgentId w = nav.AddAgent({-9, 0, 7}, Params(0.3f));
  ASSERT_TRUE(nav.SetDestination(w, {-1, 0, 7}));
  float closest = 100;
  ASSERT_TRUE(RunUntil(
      10, [&] { return !nav.HasPath(w); },
      [&] { closest = std::min(closest, Dist2D(nav.Position(w), at)); }));
  // The same walk as past a standing agent, but here the walker has no reason to leave its line.
  EXPECT_LT(closest, 0.1f);  // straight through
  EXPECT_EQ(nav.Position(off), at);
  nav.SetEnabled(off, true);
  EXPECT_TRUE(nav.IsOnNavMesh(off));
  EXPECT_EQ(nav.Position(off), at);
  EXPECT_TRUE(nav.SetDestination(off, {-2, 0, 8}));
}

TEST_F(NavAgentTest, MoveSlidesOverTheMeshAndReportsVelocity) {
  AgentId p = nav.AddAgent({-5, 0, -5});
  nav.Move(p, {0.05f, 0.4f, 0});
  EXPECT_NEAR(nav.Position(p).x, -4.95f, 1e-4f);
  EXPECT_NEAR(nav.Position(p).y, 0.f, 0.02f);  // kept on the surface
  nav.Update(kDt);
  // The velocity is the distance moved over the step, 0.05 m in 1/60 s = 3 m/s, and is reported by
  // the Update after the Move. Another Update without a Move brings it back to zero.
  EXPECT_NEAR(nav.Velocity(p).x, 0.05f / kDt, 0.01f);
  nav.Update(kDt);
  EXPECT_EQ(nav.Velocity(p), Vec3(0.f));
  // Into the outer wall: stops at the edge of the mesh.
  for (int i = 0; i < 40; ++i) nav.Move(p, {-0.2f, 0, 0});
  // The moves ask for 8 m in all, from x = -4.95 to -12.95. The edge of the mesh lies in front of
  // the wall, not at its face.
  EXPECT_GT(nav.Position(p).x, -9.8f);
  EXPECT_LT(nav.Position(p).x, -9.2f);
  EXPECT_TRUE(nav.IsOnNavMesh(nav.Position(p), 0.05f));
}

TEST_F(NavAgentTest, FacingTurnsTowardsTheVelocityAtAngularSpeed) {
  AgentId a = nav.AddAgent({-8, 0, -7});
  ASSERT_TRUE(nav.SetDestination(a, {-2, 0, -7}));  // along +X: yaw 90
  nav.Update(kDt);
  // Yaw starts at 0, and 360 degrees a second over 60 steps is 6 degrees a step, so the full turn
  // to 90 takes about 15 steps.
  EXPECT_NEAR(nav.Yaw(a), 6.f, 0.01f);  // 360 deg/s for one frame
  Run(1.f);
  EXPECT_NEAR(nav.Yaw(a), 90.f, 1.f);

  AgentId b = nav.AddAgent({-8, 0, -3});
  nav.SetUpdateRotation(b, false);
  nav.SetYaw(b, 200);
  ASSERT_TRUE(nav.SetDestination(b, {-2, 0, -3}));
  Run(1.f);
  EXPECT_FLOAT_EQ(nav.Yaw(b), 200.f);
}

TEST_F(NavAgentTest, SameInputsReplayExactly) {
  // Each run seeds the generator and builds a world of its own, so nothing carries over from the
  // fixture or from the run before.
  auto run = [](uint64_t seed) {
    eng::Random::Seed(seed);
    NavWorld w;
    EXPECT_TRUE(w.Build(Level()));
    std::vector<AgentId> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(w.AddAgent({-8.f + float(i), 0, -8}));
    std::vector<Vec3> trace;
    for (int f = 0; f < 600; ++f) {
      for (AgentId id : ids) {
        Vec3 p;
        if (!w.HasPath(id) && w.RandomPointAround(w.Position(id), 8, p)) w.SetDestination(id, p);
      }
      w.Update(kDt);
      // Ten samples of ten agents, one sample a second. Rounding differences grow over time, so
      // samples to the end of the run reveal an early one.
      if (f % 60 == 0)
        for (AgentId id : ids) trace.push_back(w.Position(id));
    }
    return trace;
  };
  // Positions are compared exactly, not within a tolerance.
  EXPECT_EQ(run(3), run(3));
}

TEST_F(NavAgentTest, AgentsSurviveARebuild) {
  AgentId a = nav.AddAgent({-8, 0, -7}, Params(0.3f));
  ASSERT_TRUE(nav.SetDestination(a, {5, 0, 7}));
  Run(1.f);
  // Building again replaces the mesh under a walking agent. Its handle, destination and path must
  // carry over, with no new SetDestination.
  ASSERT_TRUE(nav.Build(Level()));
  EXPECT_TRUE(nav.IsOnNavMesh(a));
  EXPECT_TRUE(nav.HasPath(a));
  ASSERT_TRUE(RunUntil(15, [&] { return !nav.HasPath(a); }));
  EXPECT_LE(Dist2D(nav.Position(a), {5, 0, 7}), 0.1f);
}

TEST_F(NavAgentTest, AgentAddedOffTheMeshWaitsForAWarp) {
  eng::LogCapture log;
  AgentId a = nav.AddAgent({-30, 0, 0});
  // The handle is valid even though the agent has no place on the mesh, so it can still be warped.
  ASSERT_TRUE(a);
  EXPECT_TRUE(log.Contains("off the mesh"));
  EXPECT_FALSE(nav.IsOnNavMesh(a));
  EXPECT_FALSE(nav.SetDestination(a, {-5, 0, -5}));
  nav.Update(kDt);
  // Update leaves it where it was put instead of pulling it to the nearest floor.
  EXPECT_EQ(nav.Position(a), Vec3(-30, 0, 0));
  ASSERT_TRUE(nav.Warp(a, {-5, 0, -5}));
  EXPECT_TRUE(nav.IsOnNavMesh(a));
  EXPECT_TRUE(nav.SetDestination(a, {-3, 0, -5}));
}

TEST_F(NavAgentTest, DeadHandlesAreIgnored) {
  AgentId a = nav.AddAgent({-5, 0, -5});
  ASSERT_TRUE(nav.RemoveAgent(a));
  AgentId b = nav.AddAgent({-4, 0, -5});  // takes the same slot
  // The handles differ although the slot is the same, so an old handle cannot reach the new agent.
  EXPECT_NE(a, b);
  // Three kinds of dead handle: one whose agent was removed, a default one and one that was made
  // up.
  for (AgentId dead : {a, AgentId{}, AgentId{0xdeadbeef}}) {
    EXPECT_FALSE(nav.IsValid(dead));
    EXPECT_FALSE(nav.RemoveAgent(dead));
    EXPECT_FALSE(nav.SetDestination(dead, {-3, 0, -5}));
    EXPECT_FALSE(nav.Warp(dead, {-3, 0, -5}));
    nav.SetStopped(dead, true);
    nav.ResetPath(dead);
    nav.SetSpeed(dead, 1);
    nav.SetEnabled(dead, false);
    nav.Move(dead, {1, 0, 0});
    EXPECT_FALSE(nav.HasPath(dead));
    EXPECT_FALSE(nav.IsOnNavMesh(dead));
    EXPECT_TRUE(std::isinf(nav.RemainingDistance(dead)));
    EXPECT_EQ(nav.Velocity(dead), Vec3(0.f));
  }
  // These checks show that none of the calls through the old handle touched the agent now in its
  // slot.
  EXPECT_TRUE(nav.IsValid(b));
  EXPECT_EQ(nav.AgentCount(), 1);
  EXPECT_FALSE(nav.IsStopped(b));
}

}  // namespace
