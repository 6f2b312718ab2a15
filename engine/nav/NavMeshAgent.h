#pragma once
// A walking character on the navigation mesh. While enabled in an active object it is in the
// crowd: enabling places it on the mesh at its Transform's position (within 1 m sideways; an
// agent further off waits off the mesh, isOnNavMesh false, until Warp()ed or a mesh is built
// under it), disabling takes it out (its path is forgotten). The crowd step moves it and writes
// its Transform (see NavSystem).
//
// Settings are plain fields, read or written at any time; changes apply from the next call on
// the agent or the next crowd step, whichever comes first.
//
// Arrival: with autoBraking the agent slows down into its destination and comes to rest on it;
// without, it halts as soon as it is within stoppingDistance. Either way it ends within
// stoppingDistance and stays put (no creeping). Standing agents are not pushed by walkers;
// walkers give way to those with a lower avoidancePriority (more important, 0..99).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavWorld.h"

namespace eng::nav {

enum class NavMeshPathStatus {
  PathComplete,  // reaches the destination (also: no path asked for)
  PathPartial,   // ends at the closest reachable point
  PathInvalid,   // the last destination could not be used (off the mesh, or the agent is)
};

class NavMeshAgent : public Component {
  TYPE_INFO(NavMeshAgent, Component)
 public:
  float speed = 3.5f;         // m/s
  float angularSpeed = 120;   // deg/s, turning towards where it walks
  float acceleration = 8;     // m/s^2
  float stoppingDistance = 0;
  bool autoBraking = true;
  int avoidancePriority = 50;  // 0 most important .. 99 least
  float radius = 0.3f;         // for avoidance (the mesh keeps its own build radius off walls)
  float height = 1.8f;
  bool updatePosition = true;  // write the position to the Transform
  bool updateRotation = true;  // turn the Transform towards the velocity
  // Frozen in place (velocity 0), path kept; clearing it carries on along the path.
  bool isStopped = false;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Plans a path at once (no frame of delay) to the point on the mesh nearest to target (within
  // 2 m sideways). True when the request is taken, also when the target is unreachable: the
  // agent then walks to the closest reachable point (PathPartial). False, with the old path
  // kept, when the agent is not on the mesh or nothing of the mesh is near the target.
  // A stopped agent stays stopped.
  bool SetDestination(const Vec3& target);
  // Where it is heading: the snapped target; its position when it has no destination.
  Vec3 destination() const;
  // Drops the path; the agent halts where it is.
  void ResetPath();
  // Teleports onto the mesh (within 1 m sideways of position) and drops the path. False, with
  // nothing changed, when there is no mesh there.
  bool Warp(const Vec3& position);
  // Moves by offset at once, sliding over the mesh (the player rig); the Transform follows.
  void Move(const Vec3& offset);

  Vec3 velocity() const;
  bool isOnNavMesh() const;
  // True while it walks a path (until it halts at the end, or ResetPath).
  bool hasPath() const;
  // True between a change of the mesh (an obstacle) and the crowd step that re-plans.
  bool pathPending() const;
  // True while it waits for a shut gate (a closed door) on its path (see NavMeshGate).
  bool isHeldAtGate() const;
  // Along the path to the destination; +inf with no destination or while the path is pending.
  float remainingDistance() const;
  NavMeshPathStatus pathStatus() const;

  // The agent's handle in NavSystem::navWorld(); none while not in the crowd.
  AgentId agentId() const { return id_; }

 private:
  friend class NavSystem;
  friend struct NavSystemState;
  AgentParams WantedParams() const;
  // Settings -> the navigation world (when changed).
  void Push();
  void Join(NavWorld& nav);   // into the crowd at the Transform's position
  void Leave(NavWorld& nav);  // out of it
  void BeforeStep(NavWorld& nav);
  void AfterStep(NavWorld& nav);
  void WriteTransform(NavWorld& nav, bool rotation);

  AgentId id_;
  Vec3 requested_{0.f};  // last destination asked for
  AgentParams applied_;
  bool appliedStopped_ = false;
  bool appliedRotation_ = true;
  bool requestInvalid_ = false;
  bool warnedOffMesh_ = false;
  bool hasWritten_ = false;
  Vec3 written_{0.f};     // position last written to the Transform
  float writtenYaw_ = 0;  // facing last handed to the navigation world
};

}  // namespace eng::nav

namespace eng {
using nav::NavMeshAgent;
using nav::NavMeshPathStatus;
}  // namespace eng
