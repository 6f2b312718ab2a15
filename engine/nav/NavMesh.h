#pragma once
// The navigation mesh of the loaded level: built from its colliders, and queried by game code.
//
// What is walkable (gathered from the objects active in the world, enabled colliders), by
// Physics::WalkRoleOf, the one rule of what is floor and what is solid (the game's layer setup):
//  - floor colliders: their upward faces (slopes up to 45 degrees);
//  - solid colliders: their footprints are cut out of the mesh (from a little below their bottom
//    to a little above their top, so nothing is left walkable on top of or inside them) and the
//    mesh keeps the agent radius away from them; a solid high enough above the floor to walk
//    under is left out of the cut;
//  - everything else is ignored (triggers, colliders on other layers, colliders that move: part
//    of a Rigidbody or a character controller), and so are colliders on or below a NavMeshAgent
//    or a NavMeshObstacle (it carves them at run time instead).
// Footprints of boxes are exact (turned and tilted alike); spheres, capsules and meshes are cut
// as the convex outline of their shape. The boxes of NavMeshGates become gate areas (doorways
// that can be shut).
//
// Areas: the mesh has one area ("Walkable", bit 0); an areaMask must include it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWorld.h"

namespace eng {
class World;
}

namespace eng::nav {

struct NavMeshHit {
  Vec3 position{0.f};
  Vec3 normal{0.f};
  float distance = 0;
  int mask = 0;  // area bits at the point (1: Walkable)
  bool hit = false;
};

struct NavMeshPath {
  std::vector<Vec3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
};

struct NavMeshBuildSettings {
  float agentRadius = 0.3f;
  float agentHeight = 1.8f;
  float agentClimb = 0.35f;     // steps up to this height are walked over
  float agentSlopeDeg = 45;
  float cellSize = 0.1f;        // horizontal resolution
  float cellHeight = 0.1f;
  float tileSize = 48;          // cells per tile side
  int maxObstacles = 1024;      // run-time obstacle pieces
  void Fields(FieldVisitor& v);
};

class NavMesh {
 public:
  static constexpr int AllAreas = -1;
  static constexpr int WalkableArea = 1;

  // Gathers the level's colliders (rules above) and builds the mesh into NavSystem's
  // navigation world, installing NavSystem on this world first when needed. Agents already in
  // the crowd are put on the new mesh. Logs and returns false when there is nothing to build or
  // the build fails (the mesh is then empty).
  static bool BuildFromWorld(World& world, const NavMeshBuildSettings& settings = {});
  // The geometry BuildFromWorld would build from (debug drawing, tests).
  static BuildInput GatherFromWorld(const World& world, const NavMeshBuildSettings& settings = {});
  static bool IsBuilt();

  // Nearest point of the mesh within maxDistance of source. False (hit->hit false, position
  // left at source) when there is none or areaMask excludes the walkable area.
  static bool SamplePosition(const Vec3& source, NavMeshHit* hit, float maxDistance, int areaMask = AllAreas);
  // A random point of the mesh within radius (horizontally) of center, about as high as center.
  // Draws from eng::Random, so runs replay.
  static bool RandomPointInCircle(const Vec3& center, float radius, Vec3* result);
  // Walks a straight line over the mesh; true when an edge of the mesh is hit first (hit says
  // where). With no mesh under `from` it reports a hit there.
  static bool Raycast(const Vec3& from, const Vec3& to, NavMeshHit* hit, int areaMask = AllAreas);
  // Shortest path; true for a complete or a partial path.
  static bool CalculatePath(const Vec3& from, const Vec3& to, int areaMask, NavMeshPath* path);
  // Triangles of the mesh, 3 vertices each (debug drawing).
  static std::vector<Vec3> Triangles();
};

// Builds the mesh from the level when it starts (put it on the level's root object, so that it
// starts before the level's other components). BuildNavMesh() builds again (after the level
// changed shape for good).
class NavMeshSurface : public Component {
  TYPE_INFO(NavMeshSurface, Component)
 public:
  NavMeshBuildSettings settings;
  bool buildOnStart = true;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  bool BuildNavMesh();
};

}  // namespace eng::nav

namespace eng {
using nav::NavMesh;
using nav::NavMeshBuildSettings;
using nav::NavMeshHit;
using nav::NavMeshPath;
using nav::NavMeshSurface;
}  // namespace eng
