// Building the mesh, queries on it and run-time obstacles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavWorld.h"
#include "tests/engine/nav/TestLevel.h"
#include "tests/support/SessionTest.h"

namespace {

using eng::LogCapture;
using eng::LogLevel;
using eng::Vec3;
using eng::nav::BuildInput;
using eng::nav::NavHit;
using eng::nav::NavWorld;
using eng::nav::PathStatus;
using navtest::Furniture;
using navtest::InsideFootprint;
using navtest::Level;

// Fixture whose mesh is already built from Level() with the furniture cut out. No obstacles exist
// when a test body starts, so a test that needs one adds it to nav itself.
class NavWorldTest : public SessionTest {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so no query runs against a mesh that was
  // not built.
  void SetUp() override { ASSERT_TRUE(nav.Build(Level())); }

  // Reduces a path query to its status. st starts as Invalid, so a call that left it unset would
  // not read as Complete. The returned bool is dropped because the status already tells Complete,
  // Partial and Invalid apart.
  PathStatus Status(Vec3 from, Vec3 to) {
    std::vector<Vec3> corners;
    PathStatus st = PathStatus::Invalid;
    nav.CalculatePath(from, to, corners, &st);
    return st;
  }

  NavWorld nav;
};

// Sums the straight pieces between neighbouring corners, height included. The index starts at 1,
// so an empty list or a single corner gives 0.
float PathLength(const std::vector<Vec3>& c) {
  float d = 0;
  for (size_t i = 1; i < c.size(); ++i) d += glm::distance(c[i - 1], c[i]);
  return d;
}

TEST_F(NavWorldTest, BuildCoversBothRoomsAndTheDoor) {
  EXPECT_TRUE(nav.IsBuilt());
  // The points are one in each room, one in the middle of the door gap and one near a corner. The
  // outer walls' inner faces are at 9.8 and the mesh stops about 0.3 before them, at 9.5, so 9.3
  // is still just on it.
  for (Vec3 p : {Vec3(-5, 0, -5), Vec3(5, 0, 8), Vec3(0, 0, 0), Vec3(-9.3f, 0, 9.3f)})
    EXPECT_TRUE(nav.IsOnNavMesh(p)) << p.x << "," << p.z;
  // Walls and the agent radius around them are not walkable.
  for (Vec3 p : {Vec3(0, 0, 3), Vec3(-9.7f, 0, 0), Vec3(0, 0, -9.85f), Vec3(0, 2.5f, 3)})
    EXPECT_FALSE(nav.IsOnNavMesh(p, 0.05f)) << p.x << "," << p.y << "," << p.z;
}

// One way to spoil a good input. The name becomes the test's suffix, so it has to be unique and
// made of characters gtest accepts. spoil is a plain function pointer, which works because the
// lambdas below capture nothing.
struct BadInput {
  const char* name;
  void (*spoil)(BuildInput&);
};

class NavBadInputTest : public SessionTest, public ::testing::WithParamInterface<BadInput> {};

// A good mesh is built first on the same NavWorld, so the checks after the bad build show that a
// refused input also drops the old mesh and does not leave it answering queries.
TEST_P(NavBadInputTest, LogsAndLeavesNothingBuilt) {
  NavWorld nav;
  ASSERT_TRUE(nav.Build(Level()));
  BuildInput in = Level();
  GetParam().spoil(in);
  // Created after the good build, so the error counted below can come only from the spoiled one.
  LogCapture log;
  EXPECT_FALSE(nav.Build(in));
  EXPECT_GE(log.CountLevel(LogLevel::Error), 1);
  EXPECT_FALSE(nav.IsBuilt());
  Vec3 out;
  EXPECT_FALSE(nav.SamplePosition({-5, 0, -5}, 1, out));
  std::vector<Vec3> corners;
  EXPECT_FALSE(nav.CalculatePath({-5, 0, -5}, {5, 0, 5}, corners));
  EXPECT_TRUE(corners.empty());
  EXPECT_FALSE(nav.RandomPointAround({-5, 0, -5}, 2, out));
  nav.Update(1.f / 60);  // nothing to do, nothing breaks
}

// Each case changes one thing in an input that otherwise builds. IndexOutOfRange uses
// vertices.size(), the first index past the end, and IndicesNotTriples drops one index so the
// count no longer divides by three. NanBlocker writes to blockers[0], which exists because Level()
// adds the furniture as blockers by default.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavBadInputTest,
    ::testing::Values(
        BadInput{"NoGeometry", [](BuildInput& in) { in.vertices.clear(), in.triangles.clear(); }},
        BadInput{"IndexOutOfRange", [](BuildInput& in) { in.triangles[4] = int(in.vertices.size()); }},
        BadInput{"NegativeIndex", [](BuildInput& in) { in.triangles[0] = -1; }},
        BadInput{"IndicesNotTriples", [](BuildInput& in) { in.triangles.pop_back(); }},
        BadInput{"NanVertex", [](BuildInput& in) { in.vertices[2].y = std::nanf(""); }},
        BadInput{"ZeroCellSize", [](BuildInput& in) { in.cellSize = 0; }},
        BadInput{"TinyTiles", [](BuildInput& in) { in.tileSize = 4; }},
        BadInput{"AgentShorterThanThreeCells", [](BuildInput& in) { in.agentHeight = 0.2f; }},
        BadInput{"NanBlocker", [](BuildInput& in) { in.blockers[0].halfExtents.x = std::nanf(""); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A query point, how far the search may reach, and whether a mesh point should be found within
// that reach.
struct SampleCase {
  const char* name;
  Vec3 p;
  float maxDistance;
  bool found;
};

class NavSampleTest : public NavWorldTest, public ::testing::WithParamInterface<SampleCase> {};

// A found point has to be within reach, measured in 3D, and on the mesh itself. When nothing is
// found, out must keep its old value, which the 123 marker makes visible.
TEST_P(NavSampleTest, SnapsWithinMaxDistanceOnly) {
  const SampleCase& c = GetParam();
  Vec3 out(123.f);
  ASSERT_EQ(nav.SamplePosition(c.p, c.maxDistance, out), c.found);
  if (c.found) {
    EXPECT_LE(glm::distance(out, c.p), c.maxDistance);
    EXPECT_TRUE(nav.IsOnNavMesh(out, 0.01f));
  } else {
    EXPECT_EQ(out, Vec3(123.f));
  }
}

// The two misses are clearly out of reach: FarAbove is 5 m over the floor with a reach of 2, and
// FarOutside is at x = -15 while the mesh ends near x = -9.5, so 5.5 m away.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavSampleTest,
    ::testing::Values(
        // 0.5 above the floor: straight down onto it.
        SampleCase{"AboveFloor", {-5, 0.5f, -5}, 1.f, true},
        // Inside the counter's footprint, 0.5 from the edge of the mesh around it.
        SampleCase{"IntoCounterFootprint", {-5, 0, 2.7f}, 1.f, true},
        SampleCase{"FarAbove", {-5, 5, -5}, 2.f, false},
        SampleCase{"FarOutside", {-15, 0, -5}, 2.f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavWorldTest, SampleSnapsSidewaysToTheEdge) {
  Vec3 out;
  ASSERT_TRUE(nav.SamplePosition({-5, 0, 2.7f}, 1.f, out));
  // The counter starts at z = 2.5; the mesh stops an agent radius short of it.
  EXPECT_NEAR(out.z, 2.2f, 0.12f);
  // x stays put because the front edge is nearest: it is 0.5 m away, against about 1.1 m to the
  // mesh behind the counter and 1.8 m to either side.
  EXPECT_NEAR(out.x, -5.f, 0.05f);
}

// Triangles of the mesh whose middle lies over a piece of furniture.
int TrianglesOverFurniture(const NavWorld& nav) {
  // GetTriangles gives a flat list, three points to a triangle. The loop tests i + 2 < size()
  // because size() - 2 would wrap around to a huge number on an empty list. InsideFootprint
  // ignores height, so triangles on top of a piece and on the floor inside it both count. The
  // footprints do not overlap, so a triangle is counted once at most.
  std::vector<Vec3> tris;
  nav.GetTriangles(tris);
  int n = 0;
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    Vec3 mid = (tris[i] + tris[i + 1] + tris[i + 2]) / 3.f;
    for (const auto& b : Furniture())
      if (InsideFootprint(b, mid)) ++n;
  }
  return n;
}

using NavBuildTest = SessionTest;

TEST_F(NavBuildTest, BlockersLeaveNoIslandsOnOrInsideFurniture) {
  // Both levels have the same furniture geometry; Level(false) just leaves the blockers out. The
  // uncut mesh is the control: it shows there was something to remove, so zero triangles in the
  // cut mesh means the blockers did it.
  NavWorld uncut, cut;
  ASSERT_TRUE(uncut.Build(Level(false)));
  ASSERT_TRUE(cut.Build(Level(true)));
  // Without cutting, the counter's top and the inside of the tall shelf are walkable.
  EXPECT_GT(TrianglesOverFurniture(uncut), 0);
  // The counter's centre is at height 0.5 with a half height of 0.5, so its top is at y = 1.
  EXPECT_TRUE(uncut.IsOnNavMesh({-5, 1.0f, 3}));
  EXPECT_EQ(TrianglesOverFurniture(cut), 0);
  for (const auto& b : Furniture()) {
    EXPECT_FALSE(cut.IsOnNavMesh(b.center + Vec3(0, b.halfExtents.y, 0))) << "top of " << b.center.x;
    EXPECT_FALSE(cut.IsOnNavMesh({b.center.x, 0, b.center.z})) << "inside " << b.center.x;
  }
}

// Start and goal face each other across the counter, 4 m apart in a straight line. Going around an
// end means stepping out about 1.8 m to clear half the length plus the agent radius, roughly 5.9 m
// in all, so a length over 4.5 rules out a path straight through. Three corners are the least a
// path with a turn can have.
TEST_F(NavWorldTest, PathGoesAroundTheCounter) {
  std::vector<Vec3> corners;
  PathStatus st;
  ASSERT_TRUE(nav.CalculatePath({-5, 0, 1}, {-5, 0, 5}, corners, &st));
  EXPECT_EQ(st, PathStatus::Complete);
  ASSERT_GE(corners.size(), 3u);
  EXPECT_NEAR(corners.front().z, 1.f, 0.05f);
  EXPECT_NEAR(corners.back().z, 5.f, 0.05f);
  EXPECT_GT(PathLength(corners), 4.5f);
  // Corners alone could all lie outside the counter while a segment cuts across it, so each
  // segment is sampled at steps of a fiftieth of its length.
  for (size_t i = 1; i < corners.size(); ++i)
    for (float t = 0; t <= 1.f; t += 0.02f) {
      Vec3 p = glm::mix(corners[i - 1], corners[i], t);
      ASSERT_FALSE(InsideFootprint(Furniture()[0], p)) << "segment " << i << " at " << t;
    }
}

// A straight line between these points would meet the middle wall near z = -6.5, far from the
// door, so the path has to detour to z between -0.7 and 0.7.
TEST_F(NavWorldTest, PathBetweenRoomsUsesTheDoor) {
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav.CalculatePath({-5, 0, -6}, {5, 0, -7}, corners));
  bool crossed = false;
  for (size_t i = 1; i < corners.size(); ++i) {
    Vec3 a = corners[i - 1], b = corners[i];
    // Exactly one end is left of x = 0, so b.x - a.x cannot be zero in the division. The next line
    // finds z where the segment meets the wall: from (-1, -0.6) to (1, -0.4) in x and z it gives
    // -0.6 + 0.2 * 1 / 2 = -0.5.
    if ((a.x < 0) != (b.x < 0)) {
      float z = a.z + (b.z - a.z) * (0 - a.x) / (b.x - a.x);
      EXPECT_LT(std::fabs(z), navtest::kDoorHalfWidth);
      crossed = true;
    }
  }
  // Without this, a path that stopped before the wall would pass, since the check in the loop
  // would not run.
  EXPECT_TRUE(crossed);
}

TEST_F(NavWorldTest, PathFailsOffTheMesh) {
  // Both outputs start with values a failed query must replace: one stale corner and a status of
  // Complete.
  std::vector<Vec3> corners{Vec3(1.f)};
  PathStatus st = PathStatus::Complete;
  EXPECT_FALSE(nav.CalculatePath({-5, 0, -5}, {-25, 0, -5}, corners, &st));
  EXPECT_EQ(st, PathStatus::Invalid);
  EXPECT_TRUE(corners.empty());
}

// A shape that closes the door, given as a function so that each case can call a different Add
// method.
struct DoorObstacle {
  const char* name;
  eng::nav::ObstacleId (*add)(NavWorld&);
};

class NavDoorObstacleTest : public NavWorldTest, public ::testing::WithParamInterface<DoorObstacle> {};

// Adding, disabling, enabling and removing reach the mesh through Update, so one follows each
// change before the path is asked for again. The goal lies in the other room, so the status shows
// directly whether the door is open.
TEST_P(NavDoorObstacleTest, BlocksTheOnlyWayUntilRemovedOrDisabled) {
  const Vec3 a(-5, 0, -1), b(5, 0, 1);
  ASSERT_EQ(Status(a, b), PathStatus::Complete);
  auto id = GetParam().add(nav);
  ASSERT_TRUE(nav.IsValid(id));
  // The id is valid at once, but the carving is still queued until Update has run.
  EXPECT_TRUE(nav.ObstaclesPending());
  nav.Update(1.f / 60);
  EXPECT_FALSE(nav.ObstaclesPending());
  EXPECT_EQ(Status(a, b), PathStatus::Partial);
  std::vector<Vec3> corners;
  // A partial path still counts as success: the call returns true and the corners lead as far as
  // the agent can get.
  ASSERT_TRUE(nav.CalculatePath(a, b, corners));
  EXPECT_LT(corners.back().x, 0.f);  // ends on our side of the door

  // Disabling opens the door but keeps the obstacle, so the same id can enable it again.
  ASSERT_TRUE(nav.SetObstacleEnabled(id, false));
  nav.Update(1.f / 60);
  EXPECT_EQ(Status(a, b), PathStatus::Complete);
  ASSERT_TRUE(nav.SetObstacleEnabled(id, true));
  nav.Update(1.f / 60);
  EXPECT_EQ(Status(a, b), PathStatus::Partial);

  ASSERT_TRUE(nav.RemoveObstacle(id));
  // The id dies with the removal itself, before Update has reopened the mesh, and removing it a
  // second time reports false.
  EXPECT_FALSE(nav.IsValid(id));
  EXPECT_FALSE(nav.RemoveObstacle(id));
  nav.Update(1.f / 60);
  EXPECT_EQ(Status(a, b), PathStatus::Complete);
}

// Each shape covers the door's 1.4 m along z: the box is 1.6 m, the cylinder 1.5 m across. The
// turned box is 0.6 m along z as given and reaches 1.6 m only if the 90 degree yaw is applied.
INSTANTIATE_TEST_SUITE_P(
    Shapes, NavDoorObstacleTest,
    ::testing::Values(DoorObstacle{"Box", [](NavWorld& n) { return n.AddBoxObstacle({0, 0.5f, 0}, {0.3f, 0.5f, 0.8f}); }},
                      DoorObstacle{"TurnedBox",
                                   [](NavWorld& n) { return n.AddBoxObstacle({0, 0.5f, 0}, {0.8f, 0.5f, 0.3f}, 90); }},
                      DoorObstacle{"Cylinder", [](NavWorld& n) { return n.AddCylinderObstacle({0, 0, 0}, 0.75f, 1.f); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct TurnCase {
  float yaw;
  bool alongZ;  // long side along z after turning
};

class NavTurnedObstacleTest : public NavWorldTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(NavTurnedObstacleTest, CarvesItsTurnedFootprint) {
  // A 4 m x 0.2 m plank in open floor, long along x before turning.
  const Vec3 c(-5, 0.5f, -5);
  nav.AddBoxObstacle(c, {2.f, 0.5f, 0.1f}, GetParam().yaw);
  nav.Update(1.f / 60);
  // The probes sit at floor height, 1.5 m from the centre along each axis. That is inside the
  // plank's 2 m half length but well clear of its 0.1 m half width plus the agent radius, so
  // exactly one of them is blocked.
  Vec3 alongX = c + Vec3(1.5f, -0.5f, 0), alongZ = c + Vec3(0, -0.5f, 1.5f);
  EXPECT_EQ(nav.IsOnNavMesh(alongX, 0.05f), GetParam().alongZ);
  EXPECT_EQ(nav.IsOnNavMesh(alongZ, 0.05f), !GetParam().alongZ);
  // The agent radius is kept clear around it.
  EXPECT_FALSE(nav.IsOnNavMesh(c + Vec3(0, -0.5f, 0), 0.05f));
}

// The plank is symmetric, so 90 and -90 carve the same strip, and 180 the same as 0.
INSTANTIATE_TEST_SUITE_P(Yaws, NavTurnedObstacleTest,
                         ::testing::Values(TurnCase{0, false}, TurnCase{90, true}, TurnCase{-90, true},
                                           TurnCase{180, false}));

TEST_F(NavWorldTest, ObstaclesSurviveARebuild) {
  auto id = nav.AddCylinderObstacle({0, 0, 0}, 0.75f, 1.f);
  nav.Update(1.f / 60);
  ASSERT_EQ(Status({-5, 0, -1}, {5, 0, 1}), PathStatus::Partial);
  ASSERT_TRUE(nav.Build(Level()));
  EXPECT_TRUE(nav.IsValid(id));
  // No Update has run since the second Build, so Build itself must put the existing obstacles back
  // into the new mesh.
  EXPECT_EQ(Status({-5, 0, -1}, {5, 0, 1}), PathStatus::Partial);
}

TEST_F(NavWorldTest, ManyObstacleChangesBeforeOneUpdateAllApply) {
  // More changes than the tile cache takes in one batch.
  std::vector<eng::nav::ObstacleId> ids;
  // The row runs from x = -8 to x = 7.6 at z = 7. The door obstacle is queued after these 40, so
  // the path below turns partial only if one Update works through the whole queue.
  for (int i = 0; i < 40; ++i) ids.push_back(nav.AddCylinderObstacle({-8.f + 0.4f * float(i), 0, 7}, 0.1f, 1.f));
  ids.push_back(nav.AddCylinderObstacle({0, 0, 0}, 0.75f, 1.f));
  nav.Update(1.f / 60);
  EXPECT_EQ(Status({-5, 0, -1}, {5, 0, 1}), PathStatus::Partial);
  for (int i = 0; i < 40; ++i) EXPECT_FALSE(nav.IsOnNavMesh({-8.f + 0.4f * float(i), 0, 7}, 0.05f)) << i;
  for (auto id : ids) nav.RemoveObstacle(id);
  nav.Update(1.f / 60);
  EXPECT_EQ(Status({-5, 0, -1}, {5, 0, 1}), PathStatus::Complete);
  // This is where the cylinder with i = 5 stood: -8 + 0.4 * 5 = -6.
  EXPECT_TRUE(nav.IsOnNavMesh({-6, 0, 7}, 0.05f));
}

TEST_F(NavWorldTest, BadObstaclesAreRefused) {
  LogCapture log;
  // A refused obstacle gives back an id that tests false. The log count below expects one error
  // for each of the two refusals.
  EXPECT_FALSE(nav.AddCylinderObstacle({0, 0, 0}, -1, 1));
  EXPECT_FALSE(nav.AddBoxObstacle({std::nanf(""), 0, 0}, {1, 1, 1}));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);
  // Neither a default id nor one that was not handed out matches an obstacle, so both calls return
  // false.
  EXPECT_FALSE(nav.RemoveObstacle({}));
  EXPECT_FALSE(nav.SetObstacleEnabled({12345}, true));
}

TEST_F(NavWorldTest, RaycastStopsAtTheWall) {
  NavHit hit;
  // The wall's face is at z = -9.8 and the mesh ends an agent radius earlier, at about -9.5, so
  // the ray is stopped 4.5 m from its start. The normal points back into the room, along +z.
  ASSERT_TRUE(nav.Raycast({-5, 0, -5}, {-5, 0, -15}, hit));
  EXPECT_TRUE(hit.hit);
  EXPECT_NEAR(hit.position.z, -9.5f, 0.15f);
  EXPECT_NEAR(hit.distance, 4.5f, 0.15f);
  EXPECT_GT(hit.normal.z, 0.9f);

  // This ray stays on open floor. hit is reused from the call above, so the checks also show that
  // a miss clears the flag and sets the position to the ray's end.
  EXPECT_FALSE(nav.Raycast({-5, 0, -5}, {-2, 0, -8}, hit));
  EXPECT_FALSE(hit.hit);
  EXPECT_NEAR(hit.position.x, -2.f, 1e-3f);

  // From nowhere: a hit where it starts.
  EXPECT_TRUE(nav.Raycast({-30, 0, 0}, {-5, 0, 0}, hit));
  EXPECT_EQ(hit.position, Vec3(-30, 0, 0));
}

TEST_F(NavWorldTest, RandomPointsAreOnTheMeshWithinRadiusAndReplay) {
  // Reseeds the shared generator and then draws, so the points depend on the seed alone. It uses
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  auto draw = [&](uint64_t seed) {
    eng::Random::Seed(seed);
    std::vector<Vec3> pts;
    for (int i = 0; i < 200; ++i) {
      Vec3 p;
      EXPECT_TRUE(nav.RandomPointAround({-5, 0, 3}, 2.5f, p));
      pts.push_back(p);
    }
    return pts;
  };
  auto a = draw(7), b = draw(7), c = draw(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  int nearSide = 0;
  for (Vec3 p : a) {
    // The radius is measured horizontally, with a small allowance for rounding.
    EXPECT_LE(std::hypot(p.x + 5, p.z - 3), 2.5f + 1e-3f);
    EXPECT_TRUE(nav.IsOnNavMesh(p, 0.05f));
    EXPECT_FALSE(InsideFootprint(Furniture()[0], p));
    nearSide += p.z > 3 ? 1 : 0;
  }
  // Both sides of the counter get points.
  EXPECT_GT(nearSide, 40);
  EXPECT_LT(nearSide, 160);
}

TEST_F(NavWorldTest, RandomPointFailsWhereThereIsNoMesh) {
  Vec3 p;
  EXPECT_FALSE(nav.RandomPointAround({-30, 0, 0}, 3, p));
  // A tiny radius on open floor still works.
  ASSERT_TRUE(nav.RandomPointAround({-5, 0, -5}, 0.05f, p));
  // Such a small circle leaves little room for error: a point snapped to some mesh corner instead
  // of drawn inside the circle would fail here.
  EXPECT_LE(std::hypot(p.x + 5, p.z + 5), 0.05f + 1e-4f);
}

}  // namespace
