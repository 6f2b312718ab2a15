#pragma once
// Private to engine/nav: the state behind NavWorld.
#include <memory>
#include <vector>

#include "DetourCrowd.h"
#include "DetourLocalBoundary.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"
#include "DetourObstacleAvoidance.h"
#include "DetourPathCorridor.h"
#include "DetourTileCache.h"
#include "DetourTileCacheBuilder.h"
#include "engine/nav/NavWorld.h"

namespace eng::nav {

// Polygon flags and areas written into the mesh.
constexpr unsigned short kFlagWalk = 0x01;
constexpr unsigned short kFlagShut = 0x02;  // in a shut gate: on paths, but not to be walked into
constexpr unsigned char kAreaGround = 0;
constexpr unsigned char kAreaGate = 1;

constexpr int kMaxPathPolys = 256;
constexpr int kMaxCorners = 16;

// The tile cache stores layers as they are: there is no compressor package to use.
struct PassThroughCompressor final : dtTileCacheCompressor {
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                    const int maxCompressedSize, int* compressedSize) override;
  dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                      const int maxBufferSize, int* bufferSize) override;
};

// Gives every rebuilt polygon its area and flags.
struct AreaMeshProcess final : dtTileCacheMeshProcess {
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

struct TileCacheDeleter {
  void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
};
struct NavMeshDeleter {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct NavQueryDeleter {
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct AvoidanceDeleter {
  void operator()(dtObstacleAvoidanceQuery* p) const { dtFreeObstacleAvoidanceQuery(p); }
};

struct Obstacle {
  uint32_t gen = 1;
  bool alive = false;
  bool enabled = true;
  bool cylinder = false;
  Vec3 center{0.f};       // box center, or cylinder base
  Vec3 halfExtents{0.f};  // box
  float yawDeg = 0;
  float radius = 0, height = 0;  // cylinder
  dtObstacleRef ref = 0;         // in the tile cache, 0 when not carved
};

struct Gate {
  uint32_t gen = 1;
  bool alive = false;
  bool shut = false;
  Vec3 center{0.f}, halfExtents{0.f};
  float yawDeg = 0;
  bool Contains(const Vec3& p) const;
};

struct Agent {
  uint32_t gen = 1;
  bool alive = false;
  AgentParams params;
  bool enabled = true;
  bool stopped = false;
  bool updateRotation = true;

  Vec3 pos{0.f};
  dtPathCorridor corridor;
  dtLocalBoundary boundary;
  dtPolyRef ref = 0;  // polygon under the agent, 0 when off the mesh

  // Destination state. hasTarget: asked to go somewhere and not done (a halted partial path
  // keeps it, to re-plan when obstacles change). moving: walking a path now.
  bool hasTarget = false;
  bool moving = false;
  bool replanPending = false;
  PathStatus status = PathStatus::Invalid;
  Vec3 requested{0.f};  // as asked
  Vec3 target{0.f};     // end of the planned path
  float remaining = kInfinity;

  float corners[kMaxCorners * 3] = {};
  unsigned char cornerFlags[kMaxCorners] = {};
  dtPolyRef cornerPolys[kMaxCorners] = {};
  int ncorners = 0;

  Vec3 vel{0.f}, dvel{0.f}, nvel{0.f}, npos{0.f};
  float desiredSpeed = 0;
  Vec3 manualMove{0.f};
  float yaw = 0;
  float stuckTime = 0;   // seconds of walking much slower than wanted
  float boostTime = 0;   // while > 0 it counts as slightly more important (breaks stand-offs)
  bool active = false;   // walking this step (moving, not stopped, on the mesh)
  bool held = false;     // waiting for a shut gate on its path
  float holdDistance = kInfinity;  // how far it may walk before that gate

  Agent() {
    corridor.init(kMaxPathPolys);
  }
};

struct NavWorld::Impl {
  BuildInput input;
  bool built = false;
  float walkableClimb = 0.35f;

  PassThroughCompressor compressor;
  AreaMeshProcess meshProcess;
  dtTileCacheAlloc tileAlloc;
  std::unique_ptr<dtTileCache, TileCacheDeleter> tileCache;
  std::unique_ptr<dtNavMesh, NavMeshDeleter> navMesh;
  std::unique_ptr<dtNavMeshQuery, NavQueryDeleter> query;
  std::unique_ptr<dtObstacleAvoidanceQuery, AvoidanceDeleter> avoidance;
  dtObstacleAvoidanceParams avoidanceParams{};
  dtQueryFilter filter;      // planning: every walkable polygon, shut gates too
  dtQueryFilter moveFilter;  // walking and where one can be: not into shut gates

  std::vector<Obstacle> obstacles;
  std::vector<Gate> gates;
  bool anyGateShut = false;
  bool gatesChanged = false;  // shut or opened since the last Update
  std::vector<std::unique_ptr<Agent>> agents;
  int queuedRequests = 0;   // obstacle requests the tile cache has not processed yet
  bool meshChanged = false;  // tiles rebuilt since agents last looked

  Impl();

  // Build / obstacles (NavWorld.cpp)
  bool BuildMesh(const BuildInput& in);
  ObstacleId AddObstacle(const Obstacle& shape);
  void CarveObstacle(Obstacle& ob);
  void UncarveObstacle(Obstacle& ob);
  void FlushTileCache();
  void NoteObstacleChange();
  Obstacle* FindObstacle(ObstacleId id);
  const Obstacle* FindObstacle(ObstacleId id) const;
  // Nearest polygon one can stand on (not in a shut gate).
  bool NearestPoly(const Vec3& p, const Vec3& halfExtents, dtPolyRef& ref, Vec3& nearest) const;

  // Gates (NavWorld.cpp)
  Gate* FindGate(GateId id);
  const Gate* FindGate(GateId id) const;
  // Flags every gate polygon shut or open by the gates; after any change of gates or tiles.
  void ApplyGateFlags();
  void GatesChanged();  // flags, and re-planning for the agents
  bool IsShut(dtPolyRef ref) const;

  // Agents (NavAgents.cpp)
  Agent* FindAgent(AgentId id);
  const Agent* FindAgent(AgentId id) const;
  bool PlaceAgent(Agent& a, const Vec3& p, const Vec3& halfExtents);
  bool Plan(Agent& a);
  void RefreshCorners(Agent& a);
  void ClearPath(Agent& a);
  void AfterMeshChange();
  // One step of the crowd: the phases below, in this order.
  void StepAgents(float dt);
  void KeepOnMesh(float dt);  // back on the mesh, paths re-planned where they broke; who walks
  void SteerAlongPaths();     // the velocity each walker wants along its path; arrivals halt
  void AvoidOthers();         // that velocity bent round the others and the mesh edges
  void Accelerate(float dt);  // towards it within the acceleration, never past the path's end
  void PushApart();           // overlapping walkers parted; standing agents never move
  void MoveOverMesh(float dt);  // along the mesh surface; who is stuck
  // How far the agent may still walk before a shut gate on its path (+inf with none).
  float DistanceToShutGate(const Agent& a) const;
  void Turn(float dt);        // facing towards the velocity

  // Scratch of the step, kept from step to step so that a step allocates nothing.
  struct Neighbour {
    float d2;
    size_t idx;  // in stepAgents_
  };
  std::vector<Agent*> stepAgents_;
  std::vector<Neighbour> neighbours_;
  std::vector<Vec3> pushes_;
};

}  // namespace eng::nav
