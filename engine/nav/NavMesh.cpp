/*
 * Turns a world's colliders into the input for a navigation mesh build and passes mesh queries on
 * to the NavWorld that NavSystem holds. A build goes from BuildFromWorld to GatherFromWorld, which
 * sorts colliders into floor and solid and has AddCollider append their triangles, then hands the
 * result to NavWorld::Build. Floors set the bounds of the build, while solids add convex
 * footprints to cut out. Queries depend on that shared NavWorld: without one they report a miss, a
 * block or an invalid path instead of failing hard.
 */
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshGate.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"

namespace eng::nav {

REGISTER_COMPONENT(NavMeshSurface)

namespace {

constexpr int kCircleSides = 16;

// Twice the signed area of triangle o, a, b: positive for a counter-clockwise turn, 0 for points
// in line. (0,0), (1,0), (1,1) gives 1.
float Cross(const Vec2& o, const Vec2& a, const Vec2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Convex outline of points on the ground plane (monotone chain), counter-clockwise.
std::vector<Vec2> Hull(std::vector<Vec2> pts) {
  // The chain below needs this order, and unique compares neighbours, so equal points must be next
  // to each other first.
  std::sort(pts.begin(), pts.end(), [](const Vec2& a, const Vec2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  pts.erase(std::unique(pts.begin(), pts.end(),
                        [](const Vec2& a, const Vec2& b) { return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f; }),
            pts.end());
  // Too few points for an area; AddCollider drops such an outline.
  if (pts.size() < 3) return pts;
  std::vector<Vec2> h(pts.size() * 2);
  size_t k = 0;
  // Lower edge, left to right. A point that doesn't make a left turn is popped, and as the test is
  // <= 0, points along a straight edge go too.
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  // Upper edge, right to left. t is one past the lower edge's length, so popping can't eat into
  // the finished lower edge.
  for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(h[k - 2], h[k - 1], pts[i - 1]) <= 0) --k;
    h[k++] = pts[i - 1];
  }
  // The upper edge ends on the starting point again, so that repeat is cut off. Points in one line
  // come out as 2 points here.
  h.resize(k - 1);
  return h;
}

// Points of a circle's outline that contain the circle (the polygon is drawn around it).
void AddCircle(std::vector<Vec2>& out, const Vec3& c, float r) {
  // Corners at distance r would let the sides cut inside the circle. Dividing by cos(pi/16) makes
  // the sides touch it at their middles: r = 0.5 gives corners at about 0.51.
  const float rr = r / std::cos(math::kPi / float(kCircleSides));
  for (int i = 0; i < kCircleSides; ++i) {
    float a = float(i) * 2.f * math::kPi / float(kCircleSides);
    out.push_back({c.x + rr * std::cos(a), c.z + rr * std::sin(a)});
  }
}

// An axis-aligned box in the world as 8 corners (for shapes rasterized by their bounds).
void BoundsCorners(const Vec3& mn, const Vec3& mx, Vec3 (&corners)[8]) {
  // Bits 0, 1 and 2 of i pick the max side in x, y and z, so corner 5 is (max, min, max). The box
  // case of AddCollider numbers its corners the same way, as both feed AddHexahedronGeometry.
  for (int i = 0; i < 8; ++i) corners[i] = {i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z};
}

struct Gathered {
  BuildInput in;
  // Starts inside out, so the first floor point replaces both ends.
  Vec3 floorMin{1e30f}, floorMax{-1e30f};
  int floors = 0, solids = 0;
};

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One collider's shape into the soup: its triangles, and for a solid its footprint.
void AddCollider(Gathered& g, const physics::Collider& c, bool floor) {
  using physics::ShapeType;
  const physics::ShapeDesc shape = c.LocalShape();
  const Transform* t = c.transform();
  const Mat4 m = t->LocalToWorld();
  // Absolute, so that a mirrored object still gets positive radii.
  const Vec3 scale = glm::abs(t->lossyScale());
  auto world = [&](const Vec3& local) { return Vec3(m * Vec4(shape.center + shape.rotation * local, 1.f)); };

  std::vector<Vec3> pts;    // world points of the shape, for the bounds
  std::vector<Vec2> outline;  // footprint points (before the hull)
  float minY = 1e30f, maxY = -1e30f;
  // Where this collider's vertices begin, for the mesh case to roll back to.
  const size_t firstVertex = g.in.vertices.size();

  switch (shape.type) {
    case ShapeType::Box: {
      Vec3 corners[8];
      for (int i = 0; i < 8; ++i) {
        Vec3 l = shape.size * 0.5f * Vec3(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f);
        corners[i] = world(l);
        pts.push_back(corners[i]);
        outline.push_back({corners[i].x, corners[i].z});
      }
      // Tested before anything is added, so a collider with a broken transform leaves the soup
      // untouched.
      if (!std::all_of(pts.begin(), pts.end(), Finite)) return;
      AddHexahedronGeometry(g.in, corners);
      break;
    }
    case ShapeType::Sphere: {
      const Vec3 ctr = world(Vec3(0.f));
      // The largest axis scale, so the round shape covers an unevenly scaled one: radius 0.5 under
      // scale (1, 2, 1) becomes 1.
      const float r = std::fabs(shape.radius) * std::max({scale.x, scale.y, scale.z});
      if (!Finite(ctr) || !std::isfinite(r)) return;
      Vec3 corners[8];
      BoundsCorners(ctr - Vec3(r), ctr + Vec3(r), corners);
      // The soup gets the bounding box; the rounder outline goes into the footprint alone.
      AddHexahedronGeometry(g.in, corners);
      pts.assign(std::begin(corners), std::end(corners));
      AddCircle(outline, ctr, r);
      break;
    }
    case ShapeType::Capsule: {
      const float r = std::fabs(shape.radius) * std::max(scale.x, scale.z);
      // Half the distance between the end sphere centers, before scaling: height 1.8 and radius
      // 0.3 give 0.6. A height below twice the radius gives 0, which makes it a sphere.
      const float half = std::max(0.f, std::fabs(shape.height) * 0.5f - std::fabs(shape.radius));
      const Vec3 a = world(Vec3(0, half, 0)), b = world(Vec3(0, -half, 0));
      if (!Finite(a) || !Finite(b) || !std::isfinite(r)) return;
      Vec3 corners[8];
      BoundsCorners(glm::min(a, b) - Vec3(r), glm::max(a, b) + Vec3(r), corners);
      AddHexahedronGeometry(g.in, corners);
      pts.assign(std::begin(corners), std::end(corners));
      // The hull round both end circles is the footprint, also for a capsule lying down or tilted.
      // Upright, the circles coincide and Hull merges the doubled points.
      AddCircle(outline, a, r);
      AddCircle(outline, b, r);
      break;
    }
    case ShapeType::Mesh: {
      const int base = int(g.in.vertices.size());
      for (const Vec3& v : shape.vertices) {
        Vec3 w = world(v);
        if (!Finite(w)) {
          // Triangles are added after this loop, so cutting back the vertices undoes the whole
          // collider.
          g.in.vertices.resize(firstVertex);
          return;
        }
        g.in.vertices.push_back(w);
        pts.push_back(w);
        outline.push_back({w.x, w.z});
      }
      const size_t nv = shape.vertices.size();
      // An incomplete triple at the end of the indices is ignored.
      for (size_t i = 0; i + 2 < shape.indices.size(); i += 3) {
        uint32_t i0 = shape.indices[i], i1 = shape.indices[i + 1], i2 = shape.indices[i + 2];
        // Tested against this shape's own vertex count: once base is added, a bad index could
        // point into another collider's vertices.
        if (i0 >= nv || i1 >= nv || i2 >= nv) continue;
        for (uint32_t k : {i0, i1, i2}) g.in.triangles.push_back(base + int(k));
      }
      break;
    }
  }
  if (pts.empty()) return;
  for (const Vec3& p : pts) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // A floor widens the build bounds and stops here, without a footprint, since that would cut the
  // floor out of the mesh.
  if (floor) {
    ++g.floors;
    for (const Vec3& p : pts) {
      g.floorMin = glm::min(g.floorMin, p);
      g.floorMax = glm::max(g.floorMax, p);
    }
    return;
  }
  ++g.solids;
  BuildHull h;
  h.points = Hull(std::move(outline));
  h.minY = minY;
  h.maxY = maxY;
  // An outline without area, such as that of an upright flat mesh, cuts nothing, but its triangles
  // stay in the soup.
  if (h.points.size() >= 3) g.in.hullBlockers.push_back(std::move(h));
}

NavWorld* Nav() { return NavSystem::navWorld(); }

}  // namespace

void NavMeshBuildSettings::Fields(FieldVisitor& v) {
  v("agentRadius", agentRadius)("agentHeight", agentHeight)("agentClimb", agentClimb)("agentSlopeDeg", agentSlopeDeg)(
      "cellSize", cellSize)("cellHeight", cellHeight)("tileSize", tileSize)("maxObstacles", maxObstacles);
}

BuildInput NavMesh::GatherFromWorld(const World& world, const NavMeshBuildSettings& settings) {
  Gathered g;
  BuildInput& in = g.in;
  in.cellSize = settings.cellSize;
  in.cellHeight = settings.cellHeight;
  in.agentRadius = settings.agentRadius;
  in.agentHeight = settings.agentHeight;
  in.agentMaxClimb = settings.agentClimb;
  in.agentMaxSlopeDeg = settings.agentSlopeDeg;
  in.tileSize = settings.tileSize;
  in.maxObstacles = settings.maxObstacles;

  for (physics::Collider* c : world.FindObjectsOfType<physics::Collider>()) {
    if (!c->enabled() || c->IsDestroying()) continue;
    const physics::WalkRole role = physics::Physics::WalkRoleOf(*c);
    if (role == physics::WalkRole::None) continue;
    const bool floor = role == physics::WalkRole::Floor;
    // Walking agents, and things an obstacle carves at run time, stay out of the bake.
    const GameObject* go = c->gameObject();
    if (go->GetComponentInParent<NavMeshObstacle>() || go->GetComponentInParent<NavMeshAgent>()) continue;
    AddCollider(g, *c, floor);
  }
  for (const NavMeshGate* gate : world.FindObjectsOfType<NavMeshGate>())
    if (gate->enabled() && !gate->IsDestroying()) in.gateAreas.push_back(gate->WorldBox());
  // Solids may have filled the soup even without a floor. Emptying it lets BuildFromWorld
  // recognize the case by its empty vertices; the settings and gate boxes stay.
  if (g.floors == 0) {
    in.vertices.clear();
    in.triangles.clear();
    in.hullBlockers.clear();
    return in;
  }
  // Build over the floor only, with heights lined up on the cell grid: a floor at a multiple of
  // the cell height then gets its mesh on the surface (Recast rounds spans up to the next cell).
  const float cs = std::max(in.cellSize, 1e-3f), ch = std::max(in.cellHeight, 1e-3f);
  // With a cell height of 0.1 and the lowest floor point at 0.25, the height snaps down to 0.2 and
  // the bottom lands at -0.301. The extra hundredth of a cell keeps a floor at a multiple off an
  // exact cell border, where float error could round it either way.
  in.boundsMin = {g.floorMin.x - cs, std::floor(g.floorMin.y / ch) * ch - 5 * ch - 0.01f * ch, g.floorMin.z - cs};
  // Leaves headroom over the highest floor point: 2.8 for an agent 1.8 high.
  in.boundsMax = {g.floorMax.x + cs, g.floorMax.y + std::max(in.agentHeight, 0.f) + 1.f, g.floorMax.z + cs};
  return in;
}

bool NavMesh::BuildFromWorld(World& world, const NavMeshBuildSettings& settings) {
  // Must come before Nav() is used below, which is not tested for null here.
  if (!NavSystem::IsInstalled() || NavSystem::world() != &world) NavSystem::Install(world);
  const auto t0 = std::chrono::steady_clock::now();
  BuildInput in = GatherFromWorld(world, settings);
  // Logs but does not return: the empty input still goes to Build, whose result is returned.
  if (in.vertices.empty()) {
    // Names the floor layers of the game's setup, as the level's data does.
    std::string floors;
    int count = 0;
    const physics::LayerSetup& layers = physics::Physics::layers();
    for (int l = 0; l < physics::kLayerCount; ++l)
      if (layers.floorLayers & physics::Bit(l)) {
        // The first name opens with a quote, later ones with a comma before it, giving a list like
        // "A", "B".
        floors += (count++ ? ", \"" : "\"") + layers.names[size_t(l)] + "\"";
      }
    Log::Error(count ? "Navigation: nothing to build the mesh from (no collider on the " + floors +
                           (count > 1 ? " layers)" : " layer)")
                     : std::string("Navigation: nothing to build the mesh from (no floor layer is set up)"));
  }
  bool ok = Nav()->Build(in);
  if (ok) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    char buf[160];
    std::snprintf(buf, sizeof buf, "Navigation mesh built in %.1f ms (%zu footprints)", ms, in.hullBlockers.size());
    Log::Info(buf);
  }
  return ok;
}

bool NavMesh::IsBuilt() { return Nav() && Nav()->IsBuilt(); }

bool NavMesh::SamplePosition(const Vec3& source, NavMeshHit* hit, float maxDistance, int areaMask) {
  NavMeshHit h;
  h.position = source;
  bool found = false;
  Vec3 p;
  // AllAreas is -1, with all bits set, so it passes this test; a mask of 2 does not.
  if ((areaMask & WalkableArea) && Nav() && Nav()->SamplePosition(source, maxDistance, p)) {
    h.position = p;
    // Straight up whatever the slope at that point.
    h.normal = {0, 1, 0};
    h.distance = glm::distance(p, source);
    h.mask = WalkableArea;
    h.hit = true;
    found = true;
  }
  // Written on a miss too, so old contents of hit don't survive.
  if (hit) *hit = h;
  return found;
}

bool NavMesh::RandomPointInCircle(const Vec3& center, float radius, Vec3* result) {
  Vec3 p;
  // On failure result keeps its old value, unlike hit in SamplePosition.
  if (!Nav() || !Nav()->RandomPointAround(center, radius, p)) return false;
  if (result) *result = p;
  return true;
}

bool NavMesh::Raycast(const Vec3& from, const Vec3& to, NavMeshHit* hit, int areaMask) {
  NavMeshHit h;
  // Without a mesh or with the area masked out, the ray counts as blocked at its start, at
  // distance 0.
  bool blocked = true;
  h.position = from;
  h.hit = true;
  if ((areaMask & WalkableArea) && Nav()) {
    NavHit nh;
    blocked = Nav()->Raycast(from, to, nh);
    h.position = nh.position;
    h.normal = nh.normal;
    h.distance = nh.distance;
    h.mask = WalkableArea;
    h.hit = nh.hit;
  }
  if (hit) *hit = h;
  return blocked;
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, int areaMask, NavMeshPath* path) {
  NavMeshPath p;
  PathStatus st = PathStatus::Invalid;
  // If an earlier condition fails, CalculatePath isn't called and st stays Invalid, so the path
  // reports PathInvalid with no corners.
  bool ok = (areaMask & WalkableArea) && Nav() && Nav()->CalculatePath(from, to, p.corners, &st);
  p.status = st == PathStatus::Complete  ? NavMeshPathStatus::PathComplete
             : st == PathStatus::Partial ? NavMeshPathStatus::PathPartial
                                         : NavMeshPathStatus::PathInvalid;
  // Replaces the caller's path even on failure, so old corners are not followed by mistake.
  if (path) *path = std::move(p);
  return ok;
}

std::vector<Vec3> NavMesh::Triangles() {
  std::vector<Vec3> out;
  if (Nav()) Nav()->GetTriangles(out);
  return out;
}

void NavMeshSurface::Fields(FieldVisitor& v) { v("settings", settings)("buildOnStart", buildOnStart); }

void NavMeshSurface::Start() {
  if (buildOnStart) BuildNavMesh();
}

// Gathers afresh from this component's world, so a later call picks up colliders added, moved or
// disabled since.
bool NavMeshSurface::BuildNavMesh() { return NavMesh::BuildFromWorld(world(), settings); }

}  // namespace eng::nav
