#pragma once
// Binds the navigation world (NavWorld) to the object model. NavMeshAgent and NavMeshObstacle
// components register here while they are enabled in an active object; the world's Navigation
// phase runs the crowd step.
//
// Each frame, on scaled time (Time::deltaTime(); nothing moves while the game is paused):
//  1. obstacles follow their Transforms (moved ones are re-carved, see NavMeshObstacle), and
//     gates take up whether they are shut (NavMeshGate);
//  2. agents take up what game code changed: their settings, a Transform moved by hand (up to
//     1 m: slid there over the mesh, keeping the path; further: a warp, then the destination is
//     asked for again) and the Transform's facing;
//  3. the crowd step (obstacle changes reach the mesh, agents walk);
//  4. agents write their position and, with updateRotation, their facing to their Transforms.
// The system belongs to its world (a session service) and goes with it.
#include <string>

#include "engine/core/Math.h"
#include "engine/nav/NavWorld.h"

namespace eng {
class World;
}

namespace eng::nav {

class NavMeshAgent;
class NavMeshGate;
class NavMeshObstacle;

// Facing of a rotation about +Y in degrees, 0..360 (0 faces +Z, 90 faces +X), as the crowd keeps it.
inline float CrowdYaw(const Quat& q) {
  const float y = math::Yaw(q);
  return y < 0 ? y + 360.f : y;
}

class NavSystem {
 public:
  // Hooks the world's Navigation phase with a fresh, empty navigation world (no mesh until
  // NavMesh::BuildFromWorld or a NavMeshSurface builds one). Components already enabled in the
  // world are picked up. Installing again replaces that world's navigation.
  static void Install(World& world);
  // Unhooks and drops the navigation world (agents and obstacles keep their settings).
  static void Uninstall();
  static bool IsInstalled();
  static World* world();
  // The navigation world behind the components; null when not installed.
  static NavWorld* navWorld();

  // The frame's navigation by hand (what the Navigation phase runs).
  static void Update(float scaledDt);

  // One line per agent and obstacle: object path, state, position (for state dumps).
  static std::string Dump();

 private:
  friend class NavMeshAgent;
  friend class NavMeshGate;
  friend class NavMeshObstacle;
  static void Register(NavMeshAgent* agent);
  static void Unregister(NavMeshAgent* agent);
  static void Register(NavMeshObstacle* obstacle);
  static void Unregister(NavMeshObstacle* obstacle);
  static void Register(NavMeshGate* gate);
  static void Unregister(NavMeshGate* gate);
};

}  // namespace eng::nav

namespace eng {
using nav::NavSystem;
}  // namespace eng
