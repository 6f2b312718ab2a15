// Navigation bound to world objects: the mesh built from the level's colliders, agents and
// obstacles as components, the crowd step writing Transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshGate.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Colliders.h"
#include "tests/engine/TestLayers.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/nav/TestLevel.h"
#include "tests/support/SessionTest.h"

namespace {

using eng::BoxCollider;
using eng::GameObject;
using eng::LogCapture;
using eng::Quat;
using eng::Vec3;
using eng::World;
using eng::nav::BuildBox;
using eng::nav::NavMesh;
using eng::nav::NavMeshAgent;
using eng::nav::NavMeshHit;
using eng::nav::NavMeshObstacle;
using eng::nav::NavMeshPathStatus;
using eng::nav::NavMeshSurface;
using eng::nav::NavSystem;
using navtest::InsideFootprint;
namespace layer = eng::physics::test::layer;

constexpr float kDt = 1.f / 60.f;

float Dist2D(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
// Turns degrees about the vertical axis into a rotation.
Quat Yaw(float deg) { return eng::math::Euler(0, deg, 0); }

// A 20 x 20 m floor in two rooms: outer walls, a middle wall (x = 0) with a 1.4 m door, and
// furniture on the "Furniture" and "Default" layers; plus colliders the mesh must not see.
class NavSceneTest : public SessionTest {
 protected:

  // Sets up the layers, the navigation system and the level, but does not build the mesh. A test
  // can therefore add its own objects first, and then calls Build().
  void SetUp() override {
    eng::Random::Seed(7);
    eng::physics::test::UseTestLayers();
    NavSystem::Install(world());
    Box("Floor", layer::kGround, {0, -0.1f, 0}, {20, 0.2f, 20});
    // Half the length of each part of the middle wall. With a half door of 0.7 it is 4.65, and the
    // centre at 0.7 + 4.65 = 5.35 makes the part reach from the door's edge at 0.7 to 10.
    const float h = 1.25f, seg = (10 - navtest::kDoorHalfWidth) * 0.5f;
    Wall({-9.9f, h, 0}, {0.1f, h, 10});
    Wall({9.9f, h, 0}, {0.1f, h, 10});
    Wall({0, h, -9.9f}, {10, h, 0.1f});
    Wall({0, h, 9.9f}, {10, h, 0.1f});
    Wall({0, h, -(navtest::kDoorHalfWidth + seg)}, {0.1f, h, seg});
    Wall({0, h, navtest::kDoorHalfWidth + seg}, {0.1f, h, seg});
    Solid("Counter", layer::kFurniture, {{-5, 0.5f, 3}, {1.5f, 0.5f, 0.5f}, 0});
    // Sized by its Transform's scale, turned.
    GameObject* shelf = Box("Shelf", layer::kFurniture, {5, 1.1f, -3}, {1, 1, 1}, 30);
    shelf->transform()->SetLocalScale({0.8f, 2.2f, 3.f});
    // Written out by hand, because Box does not record footprints. The half extents are half the
    // scale, since the collider itself is a unit cube.
    solids.push_back({{5, 1.1f, -3}, {0.4f, 1.1f, 1.5f}, 30});
    Solid("Table", layer::kDefault, {{5, 0.4f, 5}, {1.f, 0.4f, 1.f}, 0});
    // Tilted: cut by its outline.
    GameObject* crate = Box("TiltedCrate", layer::kDefault, {-5, 0.4f, -5}, {1.2f, 0.8f, 1.2f});
    // Not added to solids, which hold upright boxes with a yaw only. The crowd test checks this
    // crate by distance instead.
    crate->transform()->SetRotation(eng::math::Euler(20, 35, 10));

    // Not part of the mesh: a trigger, a holdable, a moving body, a character.
    Box("Trigger", layer::kFurniture, {-6, 0.5f, -1}, {1, 1, 1})->GetComponent<BoxCollider>()->isTrigger = true;
    Box("Holdable", layer::kHoldable, {6, 0.25f, 1}, {0.5f, 0.5f, 0.5f});
    Box("Prop", layer::kDefault, {2, 0.5f, 7}, {1, 1, 1})->AddComponent<eng::Rigidbody>();
    Box("Person", layer::kCharacter, {-7, 0.9f, 7}, {0.6f, 1.8f, 0.6f});
    // Overhead: a sign high enough to walk under, and a board too low to.
    Box("Sign", layer::kDefault, {-3, 2.5f, -8}, {2, 0.3f, 0.5f});
    // Its underside is at 1.15 m, below the default agent height of 1.8; the sign's is at 2.35 m,
    // above it.
    Box("LowBoard", layer::kDefault, {3, 1.2f, 8}, {2, 0.1f, 1});
  }


  // Takes full sizes, while BuildBox holds half extents; Wall and Solid double them on the way.
  GameObject* Box(const std::string& name, int lay, Vec3 pos, Vec3 size, float yawDeg = 0) {
    GameObject* go = world().CreateObject(name);
    go->SetLayer(lay);
    go->transform()->SetPositionAndRotation(pos, Yaw(yawDeg));
    go->AddComponent<BoxCollider>()->size = size;
    return go;
  }
  void Wall(Vec3 center, Vec3 half) {
    Box("Wall", layer::kWall, center, half * 2.f);
    solids.push_back({center, half, 0});
  }
  // Makes the collider and records its footprint from the same box, so the level and the checks
  // cannot drift apart.
  GameObject* Solid(const std::string& name, int lay, const BuildBox& b) {
    solids.push_back(b);
    return Box(name, lay, b.center, b.halfExtents * 2.f, b.yawDeg);
  }

  // Reads the colliders as they are at this moment. Solids that a test adds later need an obstacle
  // or another build.
  bool Build() { return NavMesh::BuildFromWorld(world()); }

  // The component is added before its stopping distance is written, so the fixture relies on field
  // changes being picked up later.
  NavMeshAgent* Agent(Vec3 pos, float stopping = 0.3f) {
    GameObject* go = world().CreateObject("Agent" + std::to_string(++agentCount));
    go->transform()->SetPosition(pos);
    auto* a = go->AddComponent<NavMeshAgent>();
    a->stoppingDistance = stopping;
    return a;
  }

  NavMeshObstacle* Obstacle(Vec3 pos, Vec3 size, float yawDeg = 0) {
    GameObject* go = world().CreateObject("Obstacle");
    go->transform()->SetPositionAndRotation(pos, Yaw(yawDeg));
    auto* o = go->AddComponent<NavMeshObstacle>();
    o->size = size;
    // The shape changed after it was carved on enabling: carve it as it is now.
    o->SetEnabled(false);
    o->SetEnabled(true);
    return o;
  }

  // With the default tolerance the point itself has to be on the mesh, give or take 5 cm; floor a
  // step away does not count.
  static bool OnMesh(Vec3 p, float tolerance = 0.05f) {
    NavMeshHit hit;
    return NavMesh::SamplePosition(p, &hit, tolerance, NavMesh::AllAreas);
  }

  // Steps the world until done() or the time runs out; false on time-out.
  bool RunUntil(float seconds, const std::function<bool()>& done, const std::function<void()>& each = {}) {
    // A whole world step, so the components run and the Transforms are written, not just the
    // crowd.
    for (int i = 0; i < int(seconds / kDt); ++i) {
      world().Step(kDt);
      if (each) each();
      if (done && done()) return true;
    }
    return !done;
  }
  void Run(float seconds, const std::function<void()>& each = {}) { RunUntil(seconds, {}, each); }
  // Reads the object's Transform and not the crowd's own position, so the checks cover what the
  // rest of the game would see.
  static Vec3 Pos(const NavMeshAgent* a) { return a->transform()->position(); }

  std::vector<BuildBox> solids;  // upright solids, for footprint checks
  int agentCount = 0;
};

// ---- the mesh -----------------------------------------------------------------------------

struct MeshPoint {
  const char* name;
  Vec3 p;
  bool walkable;
};

class NavMeshPointTest : public NavSceneTest, public ::testing::WithParamInterface<MeshPoint> {};

TEST_P(NavMeshPointTest, WalkableExactlyWhereTheLevelSaysSo) {
  ASSERT_TRUE(Build());
  const MeshPoint& c = GetParam();
  NavMeshHit hit;
  // The small distance keeps a nearby piece of floor from answering for a blocked point.
  EXPECT_EQ(NavMesh::SamplePosition(c.p, &hit, 0.05f, NavMesh::AllAreas), c.walkable);
  if (c.walkable) {
    EXPECT_NEAR(hit.position.y, 0.f, 0.02f);  // on the floor's surface
  }
}

// The mesh keeps the agent radius of 0.3 away from solids. The counter's edge is at z = 2.5, so z
// = 2.3 is too close while z = 2.0 is free. The shelf's end point is 1.3 m along its turned axis:
// 5 + 1.3 * sin 30 = 5.65 and -3 + 1.3 * cos 30 = -1.874.
INSTANTIATE_TEST_SUITE_P(
    Points, NavMeshPointTest,
    ::testing::Values(MeshPoint{"OpenFloor", {-7, 0, -2}, true}, MeshPoint{"Door", {0, 0, 0}, true},
                      MeshPoint{"InTheMiddleWall", {0, 0, -5}, false}, MeshPoint{"BesideTheWall", {-0.2f, 0, -5}, false},
                      MeshPoint{"OutsideTheLevel", {-12, 0, 0}, false}, MeshPoint{"Counter", {-5, 0, 3}, false},
                      MeshPoint{"CounterEdgeWithinRadius", {-5, 0, 2.3f}, false},
                      MeshPoint{"BesideTheCounter", {-5, 0, 2.f}, true}, MeshPoint{"ShelfMiddle", {5, 0, -3}, false},
                      // 1.3 m along the turned shelf's long side
                      MeshPoint{"ShelfEnd", {5.65f, 0, -1.874f}, false}, MeshPoint{"Table", {5, 0, 5}, false},
                      MeshPoint{"TiltedCrate", {-5, 0, -5}, false}, MeshPoint{"Trigger", {-6, 0, -1}, true},
                      MeshPoint{"Holdable", {6, 0, 1}, true}, MeshPoint{"MovingProp", {2, 0, 7}, true},
                      MeshPoint{"Character", {-7, 0, 7}, true}, MeshPoint{"UnderTheSign", {-3, 0, -8}, true},
                      MeshPoint{"UnderTheLowBoard", {3, 0, 8}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavSceneTest, NothingWalkableOnTopOfFurniture) {
  ASSERT_TRUE(Build());
  for (Vec3 top : {Vec3(-5, 1, 3), Vec3(5, 0.8f, 5), Vec3(5, 2.2f, -3), Vec3(-5, 0.9f, -5)}) {
    NavMeshHit hit;
    // Every top is at least 0.8 m up, so the floor is out of reach of the 0.4 m search and a hit
    // could only be a surface on the furniture.
    EXPECT_FALSE(NavMesh::SamplePosition(top, &hit, 0.4f, NavMesh::AllAreas)) << top.x << "," << top.z;
  }
  // Nor anywhere the triangles of the mesh reach above the floor.
  for (const Vec3& v : NavMesh::Triangles()) ASSERT_NEAR(v.y, 0.f, 0.02f);
}

TEST_F(NavSceneTest, BuildWithoutGroundFailsAndSaysWhy) {
  World other;  // a session of its own, with the same layers and no floor in it
  eng::physics::test::UseTestLayers();
  // Moves the navigation system from the fixture's world to this one.
  NavSystem::Install(other);
  GameObject* go = other.CreateObject("Wall");
  go->SetLayer(layer::kWall);
  go->AddComponent<BoxCollider>();
  LogCapture log;
  EXPECT_FALSE(NavMesh::BuildFromWorld(other));
  EXPECT_TRUE(log.Contains("\"Ground\" layer"));
  EXPECT_FALSE(NavMesh::IsBuilt());
  // The other world is destroyed when the test ends, so the navigation system is taken off it
  // first.
  NavSystem::Uninstall();
}

TEST_F(NavSceneTest, SurfaceBuildsWhenTheLevelStarts) {
  world().CreateObject("Level")->AddComponent<NavMeshSurface>();
  // Adding the component builds nothing yet; the build comes with the first step.
  EXPECT_FALSE(NavMesh::IsBuilt());
  world().Step(kDt);
  EXPECT_TRUE(NavMesh::IsBuilt());
  EXPECT_TRUE(OnMesh({-7, 0, -2}));
}

TEST_F(NavSceneTest, QueriesRespectDistanceAndAreaMask) {
  ASSERT_TRUE(Build());
  NavMeshHit hit;
  // 0.5 m beyond the mesh edge along the west wall: found within 1 m, not within 0.4 m.
  EXPECT_TRUE(NavMesh::SamplePosition({-10.f, 0, -5}, &hit, 1.f, NavMesh::AllAreas));
  // The wall's face is at x = -9.8, and the agent radius of 0.3 puts the mesh edge at -9.5. The
  // slack allows for the edge following the cells of the mesh.
  EXPECT_NEAR(hit.position.x, -9.5f, 0.11f);
  EXPECT_NEAR(hit.distance, 0.5f, 0.11f);
  EXPECT_FALSE(NavMesh::SamplePosition({-10.f, 0, -5}, &hit, 0.4f, NavMesh::AllAreas));
  // A failed search also clears the hit left by the successful one before it.
  EXPECT_FALSE(hit.hit);
  // The point is on open floor, so only the empty mask can make this fail.
  EXPECT_FALSE(NavMesh::SamplePosition({-7, 0, -2}, &hit, 1.f, 0));  // no area asked for
  EXPECT_TRUE(NavMesh::SamplePosition({-7, 0, -2}, &hit, 1.f, NavMesh::WalkableArea));

  // The points are random, so many are drawn; each must lie both in the circle and on the mesh.
  for (int i = 0; i < 50; ++i) {
    Vec3 p;
    ASSERT_TRUE(NavMesh::RandomPointInCircle({5, 0, 7}, 3, &p));
    EXPECT_LE(Dist2D(p, {5, 0, 7}), 3.f + 1e-3f);
    EXPECT_TRUE(OnMesh(p));
  }
  Vec3 p;
  EXPECT_FALSE(NavMesh::RandomPointInCircle({-30, 0, 0}, 2, &p));
}

// ---- agents ---------------------------------------------------------------------------------

struct ArrivalCase {
  const char* name;
  float stopping;
  bool autoBraking;
  float within;
};

// Runs the arrival cases through the component, where the Transform has to end up in the right
// place.
class NavAgentArrivalTest : public NavSceneTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(NavAgentArrivalTest, WalksTheTransformThereAndStopsWithinStoppingDistance) {
  ASSERT_TRUE(Build());
  const ArrivalCase& c = GetParam();
  NavMeshAgent* a = Agent({-8, 0, -7}, c.stopping);
  a->autoBraking = c.autoBraking;
  const Vec3 target(-2, 0, -7);
  ASSERT_TRUE(a->SetDestination(target));
  EXPECT_TRUE(a->hasPath());
  // A straight walk from x = -8 to -2.
  EXPECT_NEAR(a->remainingDistance(), 6.f, 0.05f);
  ASSERT_TRUE(RunUntil(8, [&] { return !a->hasPath(); }));
  EXPECT_LE(Dist2D(Pos(a), target), c.within);
  // The case with a stopping distance of 0 needs a millimetre for rounding.
  EXPECT_LE(a->remainingDistance(), std::max(c.stopping, 1e-3f));
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
  // Faces the way it walked (+X).
  const Vec3 f = a->transform()->forward();
  // The X part of a unit vector: above 0.99 means within about 8 degrees of the walking direction.
  EXPECT_GT(f.x, 0.99f);
  // And stays put.
  const Vec3 rest = Pos(a);
  Run(1, [&] {
    ASSERT_EQ(Pos(a), rest);
    ASSERT_EQ(a->velocity(), Vec3(0.f));
  });
}

// A stopping distance of 0 has to end on the point to the millimetre. Braking from 0.6 must come
// within a third of it, and without braking anywhere inside the distance will do.
INSTANTIATE_TEST_SUITE_P(Cases, NavAgentArrivalTest,
                         ::testing::Values(ArrivalCase{"OnThePoint", 0, true, 1e-3f},
                                           ArrivalCase{"Braking", 0.6f, true, 0.2f},
                                           ArrivalCase{"NoBraking", 0.6f, false, 0.6f},
                                           ArrivalCase{"NoBrakingFar", 2.f, false, 2.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavSceneTest, AgentWalksToTheOtherRoomThroughTheDoor) {
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent({-6, 0, -6});
  ASSERT_TRUE(a->SetDestination({6, 0, 8}));
  bool throughDoor = true;
  ASSERT_TRUE(RunUntil(15, [&] { return !a->hasPath(); },
                       [&] {
                         Vec3 p = Pos(a);
                         // The band is wider than the wall, so an agent that brushes past the end
                         // of the wall outside the opening is noticed too.
                         if (std::fabs(p.x) < 0.3f && std::fabs(p.z) > navtest::kDoorHalfWidth) throughDoor = false;
                       }));
  EXPECT_TRUE(throughDoor);
  EXPECT_LE(Dist2D(Pos(a), {6, 0, 8}), 0.3f);
}

TEST_F(NavSceneTest, StoppedFreezesAndResumes) {
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent({-8, 0, -7});
  const Vec3 target(-2, 0, -7);
  ASSERT_TRUE(a->SetDestination(target));
  Run(0.5f);
  a->isStopped = true;
  // isStopped is a plain field that takes effect in the next step, so the position to hold is read
  // after that step.
  world().Step(kDt);
  const Vec3 held = Pos(a);
  // Shows that it was walking before it was stopped.
  EXPECT_GT(Dist2D(held, {-8, 0, -7}), 0.5f);
  Run(1, [&] {
    ASSERT_EQ(Pos(a), held);
    ASSERT_EQ(a->velocity(), Vec3(0.f));
  });
  EXPECT_TRUE(a->hasPath());
  // A new destination does not un-stop it.
  ASSERT_TRUE(a->SetDestination({-3, 0, -7}));
  Run(0.5f);
  // Taking a destination and being stopped are separate: the new path is accepted, but is walked
  // only once the flag is cleared.
  EXPECT_EQ(Pos(a), held);
  a->isStopped = false;
  ASSERT_TRUE(RunUntil(5, [&] { return !a->hasPath(); }));
  EXPECT_LE(Dist2D(Pos(a), {-3, 0, -7}), 0.3f);
}

TEST_F(NavSceneTest, ResetPathHaltsWhereItIs) {
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent({-8, 0, -7});
  ASSERT_TRUE(a->SetDestination({-2, 0, -7}));
  Run(0.5f);
  a->ResetPath();
  EXPECT_FALSE(a->hasPath());
  EXPECT_TRUE(std::isinf(a->remainingDistance()));
  // After a reset the component reports a complete path, although there is none. Callers must ask
  // hasPath to tell the two apart.
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
  world().Step(kDt);
  const Vec3 held = Pos(a);
  Run(1, [&] { ASSERT_EQ(Pos(a), held); });
}

TEST_F(NavSceneTest, WarpMovesTheTransformOntoTheMeshOnly) {
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent({-8, 0, -7});
  ASSERT_TRUE(a->SetDestination({-2, 0, -7}));
  ASSERT_TRUE(a->Warp({6, 0.3f, 6.5f}));
  // No step lies between the warp and this check: Warp writes the Transform itself.
  EXPECT_LT(glm::distance(Pos(a), Vec3(6, 0, 6.5f)), 0.05f);  // at once, on the floor
  EXPECT_FALSE(a->hasPath());
  const Vec3 at = Pos(a);
  EXPECT_FALSE(a->Warp({5, 0.4f, 5}));  // inside the table
  EXPECT_FALSE(a->Warp({-30, 0, 0}));
  // Both refused warps leave the Transform alone.
  EXPECT_EQ(Pos(a), at);
  Run(0.5f);
  EXPECT_EQ(Pos(a), at);
  ASSERT_TRUE(a->SetDestination({7, 0, 8}));
  ASSERT_TRUE(RunUntil(5, [&] { return !a->hasPath(); }));
  EXPECT_LE(Dist2D(Pos(a), {7, 0, 8}), 0.3f);
}

TEST_F(NavSceneTest, DestinationHalfAMetreOffTheMeshIsSnappedOntoIt) {
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent({-6, 0, -3});
  // 0.5 m beyond the mesh edge along the west wall (the edge is at x = -9.5).
  ASSERT_TRUE(a->SetDestination({-10, 0, -3}));
  // destination() gives the point on the mesh, not the one asked for, so arrival is measured
  // against it.
  const Vec3 dest = a->destination();
  EXPECT_TRUE(OnMesh(dest));
  EXPECT_NEAR(dest.x, -9.5f, 0.11f);
  EXPECT_NEAR(dest.z, -3.f, 0.05f);
  ASSERT_TRUE(RunUntil(5, [&] { return !a->hasPath(); }));
  EXPECT_LE(Dist2D(Pos(a), dest), 0.3f);

  // Far off: refused, the agent carries on as it was.
  ASSERT_TRUE(a->SetDestination({-6, 0, -3}));
  EXPECT_FALSE(a->SetDestination({-30, 0, 0}));
  // The status speaks of the last request, which failed, while hasPath still speaks of the older
  // path that is being walked.
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathInvalid);
  EXPECT_TRUE(a->hasPath());
  ASSERT_TRUE(RunUntil(5, [&] { return !a->hasPath(); }));
  EXPECT_LE(Dist2D(Pos(a), {-6, 0, -3}), 0.3f);
}

TEST_F(NavSceneTest, TwoAgentsHeadOnPassEachOther) {
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent({-9, 0, 7});
  NavMeshAgent* b = Agent({-1, 0, 7.02f});
  ASSERT_TRUE(a->SetDestination({-1.5f, 0, 7}));
  ASSERT_TRUE(b->SetDestination({-8.5f, 0, 7.02f}));
  float closest = 100;
  ASSERT_TRUE(RunUntil(10, [&] { return !a->hasPath() && !b->hasPath(); },
                       [&] { closest = std::min(closest, Dist2D(Pos(a), Pos(b))); }));
  EXPECT_GE(closest, 0.5f);  // radius 0.3 each: they never walk through each other
  EXPECT_LE(Dist2D(Pos(a), {-1.5f, 0, 7}), 0.3f);
  EXPECT_LE(Dist2D(Pos(b), {-8.5f, 0, 7.02f}), 0.3f);
}

TEST_F(NavSceneTest, DisablingTakesTheAgentOutOfTheCrowdAndEnablingPutsItBack) {
  ASSERT_TRUE(Build());
  NavMeshAgent* off = Agent({-5, 0, 7});
  const Vec3 at = Pos(off);
  off->SetEnabled(false);
  EXPECT_FALSE(off->isOnNavMesh());
  EXPECT_FALSE(off->SetDestination({-2, 0, 7}));
  // Disabling removes the agent from the crowd altogether; it is not merely paused.
  EXPECT_EQ(NavSystem::navWorld()->AgentCount(), 0);
  NavMeshAgent* w = Agent({-9, 0, 7});
  ASSERT_TRUE(w->SetDestination({-1, 0, 7}));
  float closest = 100;
  ASSERT_TRUE(RunUntil(10, [&] { return !w->hasPath(); }, [&] { closest = std::min(closest, Dist2D(Pos(w), at)); }));
  EXPECT_LT(closest, 0.1f);  // straight through where it stood
  EXPECT_EQ(Pos(off), at);

  // Moved while disabled: it comes back where its Transform is.
  off->transform()->SetPosition({-4, 0, 8});
  off->SetEnabled(true);
  EXPECT_TRUE(off->isOnNavMesh());
  // The place it had when it was disabled is forgotten: enabling adds it again from its Transform.
  EXPECT_LT(glm::distance(Pos(off), Vec3(-4, 0, 8)), 0.02f);
  EXPECT_TRUE(off->SetDestination({-4, 0, 6}));
  // Deactivating the object does the same.
  off->gameObject()->SetActive(false);
  // Only the walker is left.
  EXPECT_EQ(NavSystem::navWorld()->AgentCount(), 1);
  world().Destroy(w->gameObject());
  // A few steps pass between destroying the object and reading the count.
  Run(0.1f);
  EXPECT_EQ(NavSystem::navWorld()->AgentCount(), 0);
}

TEST_F(NavSceneTest, AgentEnabledBeforeTheMeshIsPutOnItWhenItIsBuilt) {
  // Enabled without a mesh, and 0.2 m above the floor, so the build has to bring it down as well
  // as add it.
  NavMeshAgent* a = Agent({-7, 0.2f, -2});
  EXPECT_FALSE(a->isOnNavMesh());
  ASSERT_TRUE(Build());
  EXPECT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->SetDestination({-7, 0, 2}));
  ASSERT_TRUE(RunUntil(5, [&] { return !a->hasPath(); }));
  EXPECT_LE(Dist2D(Pos(a), {-7, 0, 2}), 0.3f);
  EXPECT_NEAR(Pos(a).y, 0.f, 0.02f);
}

TEST_F(NavSceneTest, TransformMovedByHandIsFollowed) {
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent({-8, 0, -7});
  const Vec3 target(-2, 0, -7);
  ASSERT_TRUE(a->SetDestination(target));
  Run(0.3f);
  // A small nudge: it goes on from there.
  Vec3 nudged = Pos(a) + Vec3(0, 0, 0.5f);
  a->transform()->SetPosition(nudged);
  world().Step(kDt);
  // The step also walks a little, so the position only has to be near the nudged place.
  EXPECT_LT(Dist2D(Pos(a), nudged), 0.15f);
  EXPECT_TRUE(a->hasPath());
  // A jump to the other room: a warp, and it still heads for its destination.
  a->transform()->SetPosition({5, 0, 8});
  world().Step(kDt);
  EXPECT_LT(Dist2D(Pos(a), {5, 0, 8}), 0.15f);
  // This differs from calling Warp, which drops the path. Here the way is found again from the new
  // room.
  EXPECT_TRUE(a->hasPath());
  ASSERT_TRUE(RunUntil(15, [&] { return !a->hasPath(); }));
  EXPECT_LE(Dist2D(Pos(a), target), 0.3f);
}

TEST_F(NavSceneTest, RotationIsLeftAloneWhenUpdateRotationIsOff) {
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent({-8, 0, -7});
  a->updateRotation = false;
  a->transform()->SetRotation(Yaw(200));
  ASSERT_TRUE(a->SetDestination({-2, 0, -7}));
  Run(1);
  EXPECT_NEAR(a->transform()->eulerAngles().y, 200.f, 0.01f);
  // Turned on again, it turns from where the Transform faces towards where it walks.
  a->updateRotation = true;
  a->angularSpeed = 60;
  world().Step(kDt);
  // 60 degrees a second is 1 degree a step, and the short way from 200 to 90 goes down, so one
  // step gives 199. DeltaAngle compares on the circle, so 199 and -161 count as the same.
  EXPECT_NEAR(eng::math::DeltaAngle(a->transform()->eulerAngles().y, 199.f), 0.f, 0.05f);
}

TEST_F(NavSceneTest, SettingsWrittenAsFieldsApply) {
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent({-8, 0, -7});
  a->speed = 1;
  // High enough to reach the set speed in a few steps, so that speed is what gets measured.
  a->acceleration = 100;
  ASSERT_TRUE(a->SetDestination({-2, 0, -7}));
  Run(1);
  EXPECT_NEAR(glm::length(a->velocity()), 1.f, 0.01f);
  // Changed in mid-walk: the field is picked up without a new destination.
  a->speed = 2;
  Run(0.5f);
  EXPECT_NEAR(glm::length(a->velocity()), 2.f, 0.01f);
}

TEST_F(NavSceneTest, CrowdStepRunsOnScaledTime) {
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent({-8, 0, -7});
  ASSERT_TRUE(a->SetDestination({-2, 0, -7}));
  // World steps still run with their full length, but scaled time stands still, and with it the
  // crowd.
  eng::Time::SetTimeScale(0);
  const Vec3 at = Pos(a);
  Run(0.5f);
  EXPECT_EQ(Pos(a), at);
  // At double speed a quarter of a second of steps counts as half a second of walking.
  eng::Time::SetTimeScale(2);
  Run(0.25f);
  EXPECT_GT(Dist2D(Pos(a), at), 0.3f);
}

// ---- obstacles ------------------------------------------------------------------------------

TEST_F(NavSceneTest, ObstacleAcrossTheWayIsWalkedAround) {
  ASSERT_TRUE(Build());
  // Half a depth of 2 m makes it reach from z = 5 to 9, right across the straight line at z = 7.
  const BuildBox crate{{-5, 0.5f, 7}, {0.6f, 0.5f, 2.f}};
  Obstacle(crate.center, crate.halfExtents * 2.f);
  // The obstacle is cut into the mesh during a step, so one has to pass before the agent asks for
  // its path.
  world().Step(kDt);
  EXPECT_FALSE(OnMesh({-5, 0, 7}));
  NavMeshAgent* a = Agent({-8, 0, 7});
  ASSERT_TRUE(a->SetDestination({-2, 0, 7}));
  // The straight way is 6 m long.
  EXPECT_GT(a->remainingDistance(), 6.5f);  // round it, not through
  ASSERT_TRUE(RunUntil(10, [&] { return !a->hasPath(); },
                       [&] { ASSERT_FALSE(InsideFootprint(crate, Pos(a), -0.15f)) << Pos(a).x << "," << Pos(a).z; }));
  EXPECT_LE(Dist2D(Pos(a), {-2, 0, 7}), 0.3f);
}

TEST_F(NavSceneTest, ObstacleInTheDoorBlocksUntilSwitchedOff) {
  ASSERT_TRUE(Build());
  // 1.6 m deep in an opening of 1.4 m, so nothing fits past it.
  NavMeshObstacle* door = Obstacle({0, 0.5f, 0}, {0.6f, 1, 1.6f});
  world().Step(kDt);
  NavMeshAgent* a = Agent({-6, 0, -3});
  // Unlike NavWorld::SetDestination, which returns false for a partial path, the component returns
  // true, so callers have to look at pathStatus.
  EXPECT_TRUE(a->SetDestination({5, 0, 2}));  // taken, as a partial path
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
  ASSERT_TRUE(RunUntil(8, [&] { return !a->hasPath(); }));
  EXPECT_LT(Pos(a).x, 0.f);

  door->SetEnabled(false);
  // The obstacle says so at once, but the mesh opens in the next step.
  EXPECT_FALSE(door->IsCarved());
  world().Step(kDt);
  // The waiting agent searched again by itself and found the whole way; nobody gave it the
  // destination a second time.
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
  ASSERT_TRUE(RunUntil(8, [&] { return !a->hasPath(); }));
  EXPECT_LE(Dist2D(Pos(a), {5, 0, 2}), 0.3f);

  // On again: the way back is shut.
  door->SetEnabled(true);
  world().Step(kDt);
  EXPECT_TRUE(a->SetDestination({-6, 0, -3}));
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
}

// A gate in the door, built into the mesh with the level: shut, the way still runs through it
// and the walker waits at it; written open, it walks on.
TEST_F(NavSceneTest, GateInTheDoorHoldsTheWalkerUntilItOpens) {
  GameObject* go = world().CreateObject("Doorway");
  go->transform()->SetPosition({0, 0, 0});
  // Added before Build, because the gates are part of the input that the mesh is built from.
  auto* gate = go->AddComponent<eng::nav::NavMeshGate>();
  gate->center = {0, 1, 0};
  // As wide as the opening, so there is no way round it.
  gate->size = {1.f, 2, 2 * navtest::kDoorHalfWidth};
  gate->shut = true;
  ASSERT_TRUE(Build());
  ASSERT_EQ(NavSystem::navWorld()->Input().gateAreas.size(), 1u);
  NavMeshAgent* a = Agent({-6, 0, -3});
  ASSERT_TRUE(a->SetDestination({5, 0, 2}));
  // A shut gate does not cut the mesh as an obstacle does: the path stays complete and the agent
  // is held on its way.
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
  EXPECT_TRUE(RunUntil(8, [&] { return a->isHeldAtGate(); }));
  EXPECT_TRUE(gate->IsHolding());
  EXPECT_TRUE(a->hasPath());
  // Held in front of the gate on its own side, not inside it.
  EXPECT_LT(Pos(a).x, -0.3f);
  EXPECT_NE(NavSystem::Dump().find("gate Doorway shut=1"), std::string::npos) << NavSystem::Dump();

  gate->shut = false;
  ASSERT_TRUE(RunUntil(8, [&] { return !a->hasPath(); }));
  // The walker has passed, so the gate has nobody left to hold.
  EXPECT_FALSE(gate->IsHolding());
  EXPECT_LE(Dist2D(Pos(a), {5, 0, 2}), 0.3f);
  // Shut again with it on the far side, and disabled: a gate switched off holds nobody.
  gate->shut = true;
  ASSERT_TRUE(a->SetDestination({-6, 0, -3}));
  EXPECT_TRUE(RunUntil(8, [&] { return a->isHeldAtGate(); }));
  // The gate is still shut; being disabled is what lets the walker go.
  gate->SetEnabled(false);
  ASSERT_TRUE(RunUntil(8, [&] { return !a->hasPath(); }));
  EXPECT_LE(Dist2D(Pos(a), {-6, 0, -3}), 0.3f);
}

TEST_F(NavSceneTest, FurnitureCarvedByItsObstacleOpensWhenTheObstacleIsOff) {
  // Furniture that can be moved: its collider is not baked, its obstacle carves it.
  GameObject* sofa = Box("Sofa", layer::kFurniture, {-7, 0.4f, -8}, {2, 0.8f, 1});
  NavMeshObstacle* o = sofa->AddComponent<NavMeshObstacle>();
  o->size = {2, 0.8f, 1};
  o->SetEnabled(false);
  ASSERT_TRUE(Build());
  // With the obstacle off the place is open, which shows that the sofa's own collider was left out
  // of the build.
  EXPECT_TRUE(OnMesh({-7, 0, -8}));
  o->SetEnabled(true);
  world().Step(kDt);
  EXPECT_FALSE(OnMesh({-7, 0, -8}));
  // The sofa ends at z = -8.5. This point is 0.1 m beyond it, inside the agent radius that is cut
  // away around it.
  EXPECT_FALSE(OnMesh({-7.9f, 0, -8.6f}));
}

TEST_F(NavSceneTest, MovedObstacleIsCarvedAgainOnceItStandsStill) {
  ASSERT_TRUE(Build());
  NavMeshObstacle* o = Obstacle({-7, 0.5f, -2}, {1, 1, 1});
  world().Step(kDt);
  EXPECT_FALSE(OnMesh({-7, 0, -2}));
  // Carried 3 m: the old place opens at once, the new one is cut after standing still 0.5 s.
  o->transform()->SetPosition({-4, 0.5f, -2});
  world().Step(kDt);
  world().Step(kDt);
  EXPECT_TRUE(OnMesh({-7, 0, -2}));
  // Not cut yet: it has stood here for only two steps.
  EXPECT_TRUE(OnMesh({-4, 0, -2}));
  // Still short of the half second; the further 0.2 s below takes it past.
  Run(0.4f);
  EXPECT_TRUE(OnMesh({-4, 0, -2}));
  Run(0.2f);
  EXPECT_FALSE(OnMesh({-4, 0, -2}));
  // Turned a quarter: its long side now lies along X.
  o->size = {3, 1, 0.6f};
  Run(0.7f);
  // Unturned, the box covers x from -5.5 to -2.5, so this point is inside it, while z = -3.2 is
  // well clear.
  EXPECT_FALSE(OnMesh({-5.2f, 0, -2}));
  EXPECT_TRUE(OnMesh({-4, 0, -3.2f}));
  o->transform()->SetRotation(Yaw(90));
  Run(0.7f);
  // After the turn the 3 m lie along Z, from -3.5 to -0.5, and the two answers swap. The run
  // before it covers the half second of standing still.
  EXPECT_TRUE(OnMesh({-5.2f, 0, -2}));
  EXPECT_FALSE(OnMesh({-4, 0, -3.2f}));
}

TEST_F(NavSceneTest, LongObstacleIsCarvedWholeAndOpensWhole) {
  ASSERT_TRUE(Build());
  // The length of a room: more than one obstacle of the tile cache can cover.
  NavMeshObstacle* o = Obstacle({-5, 1, -4}, {9.6f, 2, 0.4f});
  world().Step(kDt);
  // The box spans x from -9.8 to -0.2. Points every half metre would show a gap between the pieces
  // it is carved from.
  for (float x = -9.3f; x <= -0.7f; x += 0.5f) EXPECT_FALSE(OnMesh({x, 0, -4})) << x;
  o->SetEnabled(false);
  world().Step(kDt);
  for (float x = -9.3f; x <= -0.7f; x += 0.5f)
    if (std::fabs(x + 5) > 1.2f) {  // (the tilted crate is near x = -5)
      EXPECT_TRUE(OnMesh({x, 0, -4})) << x;
    }
}

// Twenty agents wander both rooms while obstacles come, go and move: no Transform is ever
// inside a wall, a piece of furniture or a carved obstacle.
TEST_F(NavSceneTest, BusyCrowdNeverEndsUpInsideSolids) {
  ASSERT_TRUE(Build());
  const BuildBox doorBox{{0, 0.5f, 0}, {0.3f, 0.5f, 0.8f}};
  const BuildBox crateA{{-7, 0.5f, 5}, {0.5f, 0.5f, 0.5f}};
  const BuildBox crateB{{-3, 0.5f, 6}, {0.5f, 0.5f, 0.5f}};
  NavMeshObstacle* door = Obstacle(doorBox.center, doorBox.halfExtents * 2.f);
  NavMeshObstacle* crate = Obstacle(crateA.center, crateA.halfExtents * 2.f);
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 20; ++i) {
    float side = i % 2 ? 1.f : -1.f;
    // Alternating between the rooms, five columns from 2 to 7.6 m off the middle wall and four
    // rows from z = -8 to -5.6.
    agents.push_back(Agent({side * (2.f + float(i % 5) * 1.4f), 0, -8.f + float(i / 5) * 0.8f}, 0.3f));
  }
  int frame = 0;
  // The run lasts about 1200 frames, so 1 << 30 switches a check off.
  int doorSince = 1, crateSince = 1 << 30;  // from which frame the shape is on the mesh
  Run(20, [&] {
    ++frame;
    // The door shuts for 3 s of every 6.
    if (frame % 180 == 0) {
      door->SetEnabled(!door->enabled());
      // A change made after this frame's step is carved in the next one, so the check for a shut
      // door starts one frame later; for an open door it ends at once.
      doorSince = door->enabled() ? frame + 1 : 1 << 30;
    }
    if (frame == 400) crate->transform()->SetPosition(crateB.center);  // re-carved 0.5 s later
    // The half second of standing still takes 30 frames, up to about 430. The check starts at 441,
    // which leaves some room.
    if (frame == 440) crateSince = frame + 1;
    for (NavMeshAgent* a : agents) {
      if (!a->hasPath()) {
        Vec3 p;
        // If no point is found, the agent tries again in the next frame.
        if (NavMesh::RandomPointInCircle(Pos(a), 7, &p)) a->SetDestination(p);
      }
      const Vec3 p = Pos(a);
      ASSERT_TRUE(a->isOnNavMesh());
      for (const BuildBox& b : solids) ASSERT_FALSE(InsideFootprint(b, p, -0.1f)) << "frame " << frame;
      // The crate is not among the solids, so its centre distance is used. Its sides are 0.6 m
      // from the centre before tilting.
      ASSERT_GT(Dist2D(p, {-5, 0, -5}), 0.7f) << "in the tilted crate, frame " << frame;
      if (frame >= doorSince) {
        ASSERT_FALSE(InsideFootprint(doorBox, p)) << "frame " << frame;
      }
      // From frame 400 the crate is on its way and its old place opens, so this check ends there.
      if (frame < 400) {
        ASSERT_FALSE(InsideFootprint(crateA, p)) << "frame " << frame;
      }
      if (frame >= crateSince) {
        ASSERT_FALSE(InsideFootprint(crateB, p)) << "frame " << frame;
      }
    }
  });
}

TEST_F(NavSceneTest, ReinstallingPicksUpEnabledComponents) {
  NavMeshAgent* a = Agent({-7, 0, -2});
  NavMeshObstacle* o = Obstacle({-4, 0.5f, -2}, {1, 1, 1});
  NavSystem::Install(world());
  // The components were enabled before this second Install and are not touched after it, so the
  // new system has to find them itself.
  EXPECT_EQ(NavSystem::navWorld()->AgentCount(), 1);
  ASSERT_TRUE(Build());
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(o->IsCarved());
  world().Step(kDt);
  EXPECT_FALSE(OnMesh({-4, 0, -2}));
  NavSystem::Uninstall();
  // The component is still enabled; without a system its queries answer no instead of failing.
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->SetDestination({-7, 0, 2}));
  world().Step(kDt);  // nothing hooked: no crash, nothing moves
}

}  // namespace

namespace {

// Reads fields from a JSON object, as level data does.
class JsonReader final : public eng::FieldVisitor {
 public:
  // Keeps a reference, so the JSON has to outlive the reader. The test below holds its data in
  // named variables for that reason.
  explicit JsonReader(const eng::Json& j) : j_(j) {}
  Mode GetMode() const override { return Mode::Read; }
  const eng::Json* Find(std::string_view name) const override {
    auto it = j_.find(std::string(name));
    // Null means that the name is absent from the data; the field then keeps its default.
    return it == j_.end() ? nullptr : &*it;
  }
  // Reading writes nothing back, so this and the reference functions below have no work to do.
  void Store(std::string_view, eng::Json) override {}
  void DeferRef(const eng::Json&, std::function<void(GameObject*)>) override {}
  eng::Json RefToJson(const GameObject*) const override { return nullptr; }
  std::unique_ptr<eng::FieldVisitor> Nested(const eng::Json* from, eng::Json*) override {
    // Dereferences from, so a nested object may only be visited when its JSON was found.
    return std::make_unique<JsonReader>(*from);
  }

 private:
  const eng::Json& j_;
};

TEST(NavComponentFieldsTest, ReadFromData) {
  eng::Json agentData = {{"speed", 5},           {"angularSpeed", 300},   {"acceleration", 20},
                         {"stoppingDistance", 0.6}, {"autoBraking", false}, {"avoidancePriority", 70},
                         {"radius", 0.4},        {"height", 1.7},         {"updateRotation", false},
                         {"isStopped", true}};
  // Made without a world or an object: reading fields needs neither.
  NavMeshAgent agent;
  JsonReader ra(agentData);
  agent.Fields(ra);
  EXPECT_EQ(agent.speed, 5.f);
  EXPECT_EQ(agent.angularSpeed, 300.f);
  EXPECT_EQ(agent.acceleration, 20.f);
  EXPECT_FLOAT_EQ(agent.stoppingDistance, 0.6f);
  EXPECT_FALSE(agent.autoBraking);
  EXPECT_EQ(agent.avoidancePriority, 70);
  EXPECT_FLOAT_EQ(agent.radius, 0.4f);
  EXPECT_FLOAT_EQ(agent.height, 1.7f);
  EXPECT_FALSE(agent.updateRotation);
  EXPECT_TRUE(agent.isStopped);

  eng::Json obstacleData = {{"shape", "Capsule"}, {"center", {0, 0.5, 0}}, {"radius", 0.7}, {"height", 1.2},
                            {"carveOnlyStationary", false}};
  NavMeshObstacle obstacle;
  JsonReader ro(obstacleData);
  obstacle.Fields(ro);
  // The shape is given by name in the data and becomes an enum value.
  EXPECT_EQ(obstacle.shape, eng::nav::NavMeshObstacleShape::Capsule);
  EXPECT_EQ(obstacle.center, Vec3(0, 0.5f, 0));
  EXPECT_FLOAT_EQ(obstacle.radius, 0.7f);
  EXPECT_FLOAT_EQ(obstacle.height, 1.2f);
  EXPECT_FALSE(obstacle.carveOnlyStationary);

  // The settings form an object within the object, which is read through Nested.
  eng::Json surfaceData = {{"buildOnStart", false}, {"settings", {{"agentRadius", 0.25}, {"cellSize", 0.15}}}};
  NavMeshSurface surface;
  JsonReader rs(surfaceData);
  surface.Fields(rs);
  EXPECT_FALSE(surface.buildOnStart);
  EXPECT_FLOAT_EQ(surface.settings.agentRadius, 0.25f);
  EXPECT_FLOAT_EQ(surface.settings.cellSize, 0.15f);
  // Not in the data: fields that are left out keep their defaults, even when others in the same
  // nested object are set.
  EXPECT_FLOAT_EQ(surface.settings.agentHeight, 1.8f);
}

}  // namespace

namespace {

TEST_F(NavSceneTest, CapsuleObstacleCarvesAnUprightCylinderScaledWithItsObject) {
  ASSERT_TRUE(Build());
  GameObject* go = world().CreateObject("Bin");
  go->transform()->SetPosition({-7, 0.5f, -2});
  // Doubles the width but not the height, so the radius of 0.5 becomes 1.
  go->transform()->SetLocalScale({2, 1, 2});
  auto* o = go->AddComponent<NavMeshObstacle>();
  o->shape = eng::nav::NavMeshObstacleShape::Capsule;
  o->radius = 0.5f;
  o->height = 1;
  // The shape was set after the component had been enabled, so it is switched off and on to be
  // carved as it is now.
  o->SetEnabled(false);
  o->SetEnabled(true);
  world().Step(kDt);
  EXPECT_FALSE(OnMesh({-7, 0, -2}));
  EXPECT_FALSE(OnMesh({-7.9f, 0, -2}));      // radius 1 (scaled)
  EXPECT_FALSE(OnMesh({-7.f, 0, -0.75f}));   // and the agent radius round it
  // Solid and agent radius together reach 1 + 0.3 = 1.3 m. The point above is 1.25 m from the
  // centre and this one 1.55 m.
  EXPECT_TRUE(OnMesh({-7.f, 0, -0.45f}));
}

}  // namespace
