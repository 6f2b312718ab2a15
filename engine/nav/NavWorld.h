#pragma once
// Navigation: a tiled navigation mesh (Recast + DetourTileCache, so obstacles carve at run time),
// queries on it (Detour) and walking agents (steering built from DetourCrowd's corridor, local
// boundary and obstacle avoidance). Everything is addressed by small handles; nothing here knows
// about world objects. Positions pass straight through: Recast is Y-up like the game.
//
// Frame order: the game calls Update(dt) once per frame (the "crowd step"). It first applies
// obstacle changes to the mesh, then moves the agents. Same inputs in the same order give the
// same result (no clocks; random choices draw from eng::Random; the build runs tiles on a few threads
// but puts them together in tile order).
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace eng::nav {

// A box in the world: center, half sizes, turn about +Y in degrees (+Z towards +X).
struct BuildBox {
  Vec3 center{0.f};
  Vec3 halfExtents{0.5f};
  float yawDeg = 0;
};

// A footprint of any convex shape: a convex polygon on the ground plane (x, z, either winding)
// and the heights it spans.
struct BuildHull {
  std::vector<Vec2> points;
  float minY = 0, maxY = 0;
};

struct BuildInput {
  // Walkable and solid geometry as a triangle soup: floors, walls, fittings. Three indices per
  // triangle; a triangle faces up when (v1 - v0) x (v2 - v0) points up.
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  // Footprints cut out of the mesh (closed boxes would otherwise leave walkable
  // islands on top of and inside them). The box is marked unwalkable from a little below its
  // bottom to a little above its top; the mesh keeps agentRadius away from it.
  std::vector<BuildBox> blockers;
  std::vector<BuildHull> hullBlockers;  // same, for shapes that are not upright boxes
  // Doorways that can be shut at run time (AddGate): their floor is built into polygons of its
  // own, so that shutting a gate later holds people there without changing where paths run.
  std::vector<BuildBox> gateAreas;
  // Area to build. When max <= min on any axis the bounds of the vertices are used.
  Vec3 boundsMin{0.f}, boundsMax{0.f};
  float cellSize = 0.1f, cellHeight = 0.1f;
  float agentRadius = 0.3f, agentHeight = 1.8f, agentMaxClimb = 0.35f, agentMaxSlopeDeg = 45;
  float tileSize = 48;  // cells per tile side, 16..200
  int maxObstacles = 1024;
};

// Adds the 12 triangles of a closed box (faces wound outwards) to the soup.
void AddBoxGeometry(BuildInput& in, const BuildBox& box);
// Same for any hexahedron given by its corners: corner i is at local (x, y, z) = (i & 1, i & 2,
// i & 4) of the box (a box turned, tilted and scaled any way, as a transform makes it).
void AddHexahedronGeometry(BuildInput& in, const Vec3 (&corners)[8]);
// Adds an upward-facing rectangle at height y.
void AddFloorGeometry(BuildInput& in, float minX, float minZ, float maxX, float maxZ, float y = 0);

enum class PathStatus {
  Complete,  // reaches the destination
  Partial,   // ends at the closest reachable point
  Invalid,   // no path (off the mesh, nothing built)
};

struct AgentParams {
  float radius = 0.3f, height = 1.8f;
  float speed = 3.5f;          // m/s
  float acceleration = 12;     // m/s^2
  float angularSpeedDeg = 360;  // deg/s, for the facing
  float stoppingDistance = 0.6f;
  int avoidancePriority = 50;  // 0 most important .. 99 least
  bool autoBraking = true;
  bool operator==(const AgentParams&) const = default;
};

struct NavHit {
  Vec3 position{0.f};
  Vec3 normal{0.f};
  float distance = 0;
  bool hit = false;
};

// Handles. 0 means none; a removed handle stays dead (the slot's generation moves on).
struct AgentId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const AgentId&) const = default;
};
struct ObstacleId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const ObstacleId&) const = default;
};
struct GateId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const GateId&) const = default;
};

class NavWorld {
 public:
  NavWorld();
  ~NavWorld();
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  // Builds (or rebuilds) the mesh. Logs and returns false on bad input or a failed build; the
  // previous mesh is then gone. Obstacles and agents survive a rebuild: obstacles are carved
  // into the new mesh and agents are put back on it at their positions (paths are re-planned).
  bool Build(const BuildInput& input);
  bool IsBuilt() const;
  const BuildInput& Input() const;

  // ---- Run-time obstacles. The shape is grown by agentRadius when carved, so an agent's
  // center keeps that far from it. Changes reach the mesh at the next Update() (all of them:
  // the tile cache is run until it is up to date); until then PathPending() is true for agents
  // with a destination, and they re-plan in that Update. Large bursts of changes are applied
  // early, inside the call, to stay within the tile cache's request limits. One obstacle touches
  // at most 8 tiles (about 9.6 m across with the default cell and tile sizes).
  ObstacleId AddBoxObstacle(Vec3 center, Vec3 halfExtents, float yawDeg = 0);
  ObstacleId AddCylinderObstacle(Vec3 base, float radius, float height);
  bool RemoveObstacle(ObstacleId id);
  bool SetObstacleEnabled(ObstacleId id, bool enabled);
  bool IsObstacleEnabled(ObstacleId id) const;
  bool IsValid(ObstacleId id) const;
  // True while obstacle changes wait for the next Update().
  bool ObstaclesPending() const;

  // ---- Gates: doorways that can be shut (a door). Paths run through a gate whether it is open
  // or shut: people keep to the way they would take. While it is shut nobody walks into it: an
  // agent whose path crosses it brakes and waits at its edge (standing; those who cannot get
  // near it for the crowd wait where they are) and walks on when it opens; an agent inside it
  // when it shuts is put beside it. Queries of where one can be (SamplePosition, Raycast,
  // RandomPointAround, IsOnNavMesh) see a shut gate as a hole. A gate covers the polygons built
  // from a gate area (BuildInput::gateAreas) whose middle lies in its box (turned by yawDeg about
  // +Y); give it the box of that area. Shutting and opening reach the agents at the next Update().
  GateId AddGate(Vec3 center, Vec3 halfExtents, float yawDeg = 0);
  bool RemoveGate(GateId id);
  bool SetGateShut(GateId id, bool shut);
  bool IsGateShut(GateId id) const;
  bool IsValid(GateId id) const;

  // ---- Queries (all areas). Fail (false) when nothing is built.
  // Nearest point on the mesh within maxDistance of p.
  bool SamplePosition(Vec3 p, float maxDistance, Vec3& out) const;
  bool IsOnNavMesh(Vec3 p, float tolerance = 0.2f) const;
  // Walks a straight line over the mesh from `from` (snapped to the mesh) towards `to`. True when
  // an edge of the mesh is hit first; hit.position is where, hit.distance how far along. With no
  // mesh under `from` it reports a hit at `from`.
  bool Raycast(Vec3 from, Vec3 to, NavHit& hit) const;
  // Corners of the shortest path, start and end included. True for a complete or a partial path
  // (then the last corner is the closest reachable point); false, with no corners, when there is
  // no path. Ends are snapped to the mesh within 2 m sideways. The path runs through shut gates.
  bool CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners, PathStatus* status = nullptr) const;
  // A random point on the mesh within radius (horizontally) of center, drawn with eng::Random.
  bool RandomPointAround(Vec3 center, float radius, Vec3& out) const;
  // Triangles of the current mesh (3 vertices each), for debug drawing and checks.
  void GetTriangles(std::vector<Vec3>& out) const;

  // ---- Agents. Every call takes any handle: a dead one is ignored (getters return defaults).
  // An agent added off the mesh (or before Build) exists but is off the mesh until Warp()ed or
  // until a mesh appears under it.
  AgentId AddAgent(Vec3 pos, const AgentParams& params = {});
  bool RemoveAgent(AgentId id);
  bool IsValid(AgentId id) const;
  int AgentCount() const;

  // Plans a path at once (no frame of delay). The target is snapped to the mesh within 2 m
  // sideways. False when the target or the agent is off the mesh (nothing changes then) or when
  // the target is unreachable: the agent then still heads for the closest reachable point
  // (GetPathStatus() == Partial) and re-plans when obstacles change. A stopped agent stays
  // stopped. The agent brakes to a halt on the target (autoBraking) or halts as soon as it is
  // within stoppingDistance (no autoBraking); either way it ends within stoppingDistance.
  // `planned` (when given) tells what became of the request: Complete or Partial when a path
  // was planned, Invalid when it was refused.
  bool SetDestination(AgentId id, Vec3 target, PathStatus* planned = nullptr);
  // Stopped: frozen in place (velocity 0), path kept; un-stopping carries on along it.
  void SetStopped(AgentId id, bool stopped);
  bool IsStopped(AgentId id) const;
  // Drops the path; the agent halts where it is.
  void ResetPath(AgentId id);

  void SetParams(AgentId id, const AgentParams& params);
  AgentParams Params(AgentId id) const;
  void SetSpeed(AgentId id, float speed);
  void SetStoppingDistance(AgentId id, float d);
  float GetStoppingDistance(AgentId id) const;
  void SetAvoidancePriority(AgentId id, int priority);

  Vec3 Position(AgentId id) const;
  Vec3 Velocity(AgentId id) const;
  // Where the agent is heading: the snapped target (the closest reachable point of a partial
  // path); its position when it has none.
  Vec3 Destination(AgentId id) const;
  // True while it walks a path (until it halts at the end, or ResetPath).
  bool HasPath(AgentId id) const;
  // True between an obstacle change and the Update() that re-plans.
  bool PathPending(AgentId id) const;
  // True while it waits for a shut gate on its path.
  bool IsHeldAtGate(AgentId id) const;
  // Length of the rest of the path through its corners (after the 16th corner, straight on to
  // the end); distance to the destination once halted there; +inf with no destination or while
  // the path is pending.
  float RemainingDistance(AgentId id) const;
  bool IsOnNavMesh(AgentId id) const;
  PathStatus GetPathStatus(AgentId id) const;
  // Teleports onto the mesh (within 1 m sideways of pos); drops the path. False, with nothing
  // changed, if there is no mesh there. Works on a disabled agent too (it will reappear there).
  bool Warp(AgentId id, Vec3 pos);
  // A disabled agent is out of the crowd: it does not move and others do not avoid it. It keeps
  // its position; disabling drops its path; enabling puts it back on the mesh at that position.
  void SetEnabled(AgentId id, bool enabled);
  bool IsEnabled(AgentId id) const;
  // Moves by offset at once, sliding along the mesh surface (for a player rig). Its velocity
  // reads as the sum of this frame's moves over the next Update's dt.
  void Move(AgentId id, Vec3 offset);

  // Facing: yaw in degrees (0 faces +Z, 90 faces +X). With rotation updates on (the default)
  // Update() turns it towards the velocity at angularSpeedDeg.
  float Yaw(AgentId id) const;
  void SetYaw(AgentId id, float yawDeg);
  void SetUpdateRotation(AgentId id, bool on);
  bool UpdatesRotation(AgentId id) const;

  // Applies obstacle changes, then steps the agents (long frames are split into steps of at
  // most 1/30 s). dt <= 0 only applies obstacle changes.
  void Update(float dt);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace eng::nav
