// Gates: a doorway that can be shut. Paths keep running through it; while shut nobody walks in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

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
using eng::nav::GateId;
using eng::nav::NavHit;
using eng::nav::NavWorld;
using eng::nav::PathStatus;

// One simulated step; RunUntil turns seconds into a count of these, so 10 seconds is about 600
// calls to Update.
constexpr float kDt = 1.f / 60.f;

// The door in the wall across the middle of the test level, with room for a body either side.
const BuildBox kDoorway{{0, 1, 0}, {0.5f, 1, navtest::kDoorHalfWidth}, 0};

// Inside it, less the few centimetres the mesh's cells round its edge off by.
bool InDoorway(Vec3 p) { return navtest::InsideFootprint(kDoorway, p, 0.1f); }

// Every test starts with the gate open over a freshly built level. The doorway box goes both into
// the build input and into AddGate, so the marked area and the gate cover the same ground.
class NavGateTest : public SessionTest {
 protected:
  void SetUp() override {
    // A fixed seed makes the random points the same on every run.
    eng::Random::Seed(3);
    eng::nav::BuildInput in = navtest::Level();
    in.gateAreas.push_back(kDoorway);
    ASSERT_TRUE(nav.Build(in));
    gate = nav.AddGate(kDoorway.center, kDoorway.halfExtents, kDoorway.yawDeg);
    ASSERT_TRUE(gate);
  }
  // Steps until done() or the time runs out; each() after every step.
  bool RunUntil(float seconds, const std::function<bool()>& done, const std::function<void()>& each = {}) {
    // The order matters: each() sees the state right after a step, before done() can end the loop,
    // so the last step is watched too.
    for (int i = 0; i < int(seconds / kDt); ++i) {
      nav.Update(kDt);
      if (each) each();
      if (done && done()) return true;
    }
    // With no done() given, running out the time is what was asked for and counts as success; with
    // one, it means the condition never came true.
    return !done;
  }
  // The reach of 0.2 is shorter than the 0.5 from the doorway's middle to its faces, so a shut
  // gate can't pass by finding mesh beside it.
  bool OnMesh(Vec3 p) const {
    Vec3 out;
    return nav.SamplePosition(p, 0.2f, out);
  }

  NavWorld nav;
  GateId gate;
};

struct CrowdCase {
  const char* name;
  int walkers;
};
void PrintTo(const CrowdCase& c, std::ostream* os) { *os << c.name; }

class NavGateCrowdTest : public NavGateTest, public ::testing::WithParamInterface<CrowdCase> {};

TEST_P(NavGateCrowdTest, WalkersWaitAtAShutGateAndGoOnWhenItOpens) {
  ASSERT_TRUE(nav.SetGateShut(gate, true));
  AgentParams p;
  p.stoppingDistance = 0.3f;
  std::vector<AgentId> walkers;
  std::vector<Vec3> targets;
  // Walkers start in rows of two, at x -6 and -5, each row 1.2 further on in z. Targets lie 0.8
  // apart beyond the wall, so nobody has to share a place.
  for (int i = 0; i < GetParam().walkers; ++i) {
    walkers.push_back(nav.AddAgent({-6.f + float(i % 2), 0, -2.f + float(i / 2) * 1.2f}, p));
    targets.push_back({3.f, 0, -2.f + float(i) * 0.8f});
    PathStatus planned;
    ASSERT_TRUE(nav.SetDestination(walkers.back(), targets.back(), &planned)) << "the way runs through the gate";
    EXPECT_EQ(planned, PathStatus::Complete);
  }
  // Summed over all walkers and all steps, so a single step by one of them into the doorway fails
  // the test.
  int inside = 0;
  auto watch = [&] {
    for (AgentId a : walkers) inside += InDoorway(nav.Position(a));
  };
  RunUntil(10, {}, watch);
  EXPECT_EQ(inside, 0);
  int held = 0;
  for (AgentId a : walkers) {
    EXPECT_TRUE(nav.HasPath(a));
    EXPECT_LT(nav.Position(a).x, 0.f) << "still on its side";
    EXPECT_LT(glm::length(nav.Velocity(a)), 0.05f) << "waiting, not pushing";
    held += nav.IsHeldAtGate(a);
  }
  // One is enough: with six, those queuing behind need not be held by the gate itself.
  EXPECT_GE(held, 1);
  // The first waits at the very edge of the doorway.
  float nearest = 1e9f;
  // The near face is at x -0.5, so a walker at -0.7 is 0.2 from it and passes.
  for (AgentId a : walkers) nearest = std::min(nearest, std::fabs(nav.Position(a).x + kDoorway.halfExtents.x));
  EXPECT_LT(nearest, 0.25f);

  ASSERT_TRUE(nav.SetGateShut(gate, false));
  // No new destination is given: the paths kept while waiting must carry everyone through. A path
  // ends on arrival, so nobody having one means all are done.
  ASSERT_TRUE(RunUntil(20, [&] {
    for (AgentId a : walkers)
      if (nav.HasPath(a)) return false;
    return true;
  }));
  for (size_t i = 0; i < walkers.size(); ++i) {
    // The stopping distance of 0.3 plus a little slack, measured on the ground plane.
    EXPECT_LT(std::hypot(nav.Position(walkers[i]).x - targets[i].x, nav.Position(walkers[i]).z - targets[i].z), 0.35f);
    EXPECT_FALSE(nav.IsHeldAtGate(walkers[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NavGateCrowdTest, ::testing::Values(CrowdCase{"One", 1}, CrowdCase{"Six", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// One stands idle and one is on its way: both must be moved out, but only the walker may have a
// path afterwards.
TEST_F(NavGateTest, OneStandingInTheGateWhenItShutsIsPutBesideIt) {
  struct Case {
    Vec3 at;
    bool walking;
  };
  for (const Case& c : {Case{{0.1f, 0, 0.2f}, false}, Case{{-0.2f, 0, -0.3f}, true}}) {
    AgentId a = nav.AddAgent(c.at);
    if (c.walking) {
      ASSERT_TRUE(nav.SetDestination(a, {5, 0, 0}));
    }
    nav.Update(kDt);
    // Without this the later check could pass for an agent that was never in the doorway.
    ASSERT_TRUE(InDoorway(nav.Position(a)));
    nav.SetGateShut(gate, true);
    nav.Update(kDt);
    EXPECT_FALSE(InDoorway(nav.Position(a))) << nav.Position(a).x << ", " << nav.Position(a).z;
    EXPECT_TRUE(nav.IsOnNavMesh(a));
    EXPECT_EQ(nav.HasPath(a), c.walking);
    // Both cases use the same gate, so it has to be open again for the next one, and for this
    // walker to get through.
    nav.SetGateShut(gate, false);
    if (c.walking) {
      EXPECT_TRUE(RunUntil(8, [&] { return !nav.HasPath(a); }));
      EXPECT_LT(std::hypot(nav.Position(a).x - 5.f, nav.Position(a).z), 0.7f);
    }
    nav.RemoveAgent(a);
  }
}

TEST_F(NavGateTest, QueriesOfWhereOneCanBeSeeAShutGateAsAHole) {
  // Open again at the end, to show that shutting leaves nothing behind in the mesh.
  for (bool shut : {false, true, false}) {
    SCOPED_TRACE(shut ? "shut" : "open");
    nav.SetGateShut(gate, shut);
    EXPECT_EQ(nav.IsGateShut(gate), shut);
    EXPECT_EQ(OnMesh({0, 0, 0}), !shut);
    EXPECT_TRUE(OnMesh({-1, 0, 0}));
    NavHit hit;
    // The ray crosses the doorway from side to side, so it hits something only while the gate is
    // shut, and then at the near face, x -0.5.
    EXPECT_EQ(nav.Raycast({-3, 0, 0}, {3, 0, 0}, hit), shut);
    if (shut) {
      EXPECT_NEAR(hit.position.x, -kDoorway.halfExtents.x, 0.15f);
    }
    std::vector<Vec3> corners;
    PathStatus status;
    ASSERT_TRUE(nav.CalculatePath({-5, 0, 0}, {5, 0, 0}, corners, &status));
    EXPECT_EQ(status, PathStatus::Complete) << "paths run through";
    // The radius of 0.6 reaches just past the 0.5 half depth, so most draws would land in the
    // doorway if the shut gate were ignored.
    for (int i = 0; i < 40; ++i) {
      Vec3 p;
      ASSERT_TRUE(nav.RandomPointAround({0, 0, 0}, 0.6f, p));
      if (shut) {
        ASSERT_FALSE(InDoorway(p)) << p.x << ", " << p.z;
      }
    }
  }
}

TEST_F(NavGateTest, AShutGateStaysShutThroughObstacleChangesAndRebuilds) {
  nav.SetGateShut(gate, true);
  // An obstacle in the tiles of the doorway: they are rebuilt.
  auto ob = nav.AddBoxObstacle({1.5f, 0.5f, 2.f}, {0.5f, 0.5f, 0.5f});
  nav.Update(kDt);
  EXPECT_FALSE(OnMesh({0, 0, 0}));
  nav.RemoveObstacle(ob);
  nav.Update(kDt);
  EXPECT_FALSE(OnMesh({0, 0, 0}));
  eng::nav::BuildInput in = navtest::Level();
  in.gateAreas.push_back(kDoorway);
  // The input says nothing of the gate being shut; that has to outlive the old mesh, and the old
  // id must still work.
  ASSERT_TRUE(nav.Build(in));
  EXPECT_FALSE(OnMesh({0, 0, 0}));
  // Removed while shut, so the doorway has to be opened by the removal itself. After that the id
  // is dead and SetGateShut refuses it.
  EXPECT_TRUE(nav.RemoveGate(gate));
  EXPECT_FALSE(nav.IsValid(gate));
  EXPECT_FALSE(nav.SetGateShut(gate, true));
  EXPECT_TRUE(OnMesh({0, 0, 0})) << "a removed gate leaves the doorway open";
}

}  // namespace
