#pragma once
// Binds the physics world to the object model: colliders, rigid bodies and character
// controllers register here while they are enabled in an active object, and the world's
// Physics phase steps the simulation.
//
// Each frame: moved Transforms go into the simulation, then fixed steps of Time::fixedDeltaTime()
// run on scaled time (an accumulator; at most maxSubSteps() a frame, the rest dropped), dynamic
// bodies write their poses back to their Transforms, and trigger and collision events are sent
// to the components of both objects (OnTriggerEnter/Exit, OnCollisionEnter/Exit).
// The system belongs to its world (a session service) and goes with it. The app installs it once
// its world exists:  PhysicsSystem::Install(world);  (Uninstall() unhooks the running world's.)
#include <string>

#include "engine/physics/PhysicsWorld.h"

namespace eng {
class World;
}

namespace eng::physics {

class PhysicsSystem {
 public:
  // Hooks the world's Physics phase and makes a fresh simulation. Components already enabled
  // in the world are picked up. Installing again replaces that world's simulation.
  static void Install(World& world);
  // Unhooks and drops the simulation (components keep their settings; bodies are gone).
  static void Uninstall();
  static bool IsInstalled();
  static World* world();
  static PhysicsWorld* simulation();

  // Runs the frame's physics by hand: sync, steps for `scaledDt` seconds, events.
  static void Update(float scaledDt);
  // Exactly one fixed step (sync, step, write back, events), ignoring the accumulator.
  static void StepOnce();
  static void SyncTransforms();

  // Fixed steps a frame at most, for the running world; 4 by default.
  static int maxSubSteps();
  static void SetMaxSubSteps(int steps);

  // One line per body: object path, kind, layer, pose (for state dumps).
  static std::string Dump();
};

}  // namespace eng::physics
