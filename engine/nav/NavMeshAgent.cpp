/*
 * Keeps one walking character's fields and Transform in step with its agent in the navigation
 * world. Enabling registers it with NavSystem, which calls Join as soon as a navigation world
 * exists; from then on BeforeStep hands over changed settings and hand-made moves, the crowd step
 * moves the agent, and AfterStep writes the result back. The applied and written copies are what
 * tells an outside change from the agent's own output, so code that writes one side must update
 * the copy too. Public calls look for a navigation world first, since the component can be enabled
 * without one.
 */
#include "engine/nav/NavMeshAgent.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavSystem.h"

namespace eng::nav {

namespace {

// A hand-made move up to this far slides the agent over the mesh; a longer one is a warp.
constexpr float kSlideLimit = 1.f;
// Smaller differences count as float noise, not as a move or turn made by game code: metres here,
// degrees for the yaw below.
constexpr float kMovedEpsilon = 1e-4f;
constexpr float kYawEpsilon = 1e-3f;

}  // namespace

void NavMeshAgent::Fields(FieldVisitor& v) {
  v("speed", speed)("angularSpeed", angularSpeed)("acceleration", acceleration)("stoppingDistance", stoppingDistance)(
      "autoBraking", autoBraking)("avoidancePriority", avoidancePriority)("radius", radius)("height", height)(
      "updatePosition", updatePosition)("updateRotation", updateRotation)("isStopped", isStopped);
}

void NavMeshAgent::OnEnable() { NavSystem::Register(this); }
void NavMeshAgent::OnDisable() { NavSystem::Unregister(this); }

AgentParams NavMeshAgent::WantedParams() const {
  AgentParams p;
  p.radius = radius;
  p.height = height;
  p.speed = speed;
  p.acceleration = acceleration;
  p.angularSpeedDeg = angularSpeed;
  p.stoppingDistance = stoppingDistance;
  p.avoidancePriority = avoidancePriority;
  p.autoBraking = autoBraking;
  return p;
}

// Sends just what differs from the last values sent, so it can run before every step and every
// request at the cost of a few comparisons. A copy that was not updated after its send would be
// sent again every frame.
void NavMeshAgent::Push() {
  NavWorld* nav = NavSystem::navWorld();
  if (!nav || !id_) return;
  AgentParams want = WantedParams();
  if (!(want == applied_)) {
    nav->SetParams(id_, want);
    applied_ = want;
  }
  if (isStopped != appliedStopped_) {
    nav->SetStopped(id_, isStopped);
    appliedStopped_ = isStopped;
  }
  if (updateRotation != appliedRotation_) {
    nav->SetUpdateRotation(id_, updateRotation);
    appliedRotation_ = updateRotation;
  }
}

void NavMeshAgent::Join(NavWorld& nav) {
  Transform* t = transform();
  const Vec3 p = t->position();
  applied_ = WantedParams();
  id_ = nav.AddAgent(p, applied_);
  requestInvalid_ = false;
  warnedOffMesh_ = false;
  if (!id_) return;
  // Sent without comparing, unlike in Push: the agent is new, and the applied copies may still
  // describe an earlier one.
  appliedStopped_ = isStopped;
  nav.SetStopped(id_, isStopped);
  appliedRotation_ = updateRotation;
  nav.SetUpdateRotation(id_, updateRotation);
  writtenYaw_ = CrowdYaw(t->rotation());
  nav.SetYaw(id_, writtenYaw_);
  // Holds the position before any snap to the mesh, so an agent waiting off the mesh is seen as
  // moved only when game code moves it.
  written_ = p;
  hasWritten_ = true;
  // Onto the mesh at once (the Transform stands where the agent does from the first frame).
  if (nav.IsOnNavMesh(id_)) WriteTransform(nav, false);
}

void NavMeshAgent::Leave(NavWorld& nav) {
  nav.RemoveAgent(id_);
  id_ = {};
  hasWritten_ = false;
}

void NavMeshAgent::BeforeStep(NavWorld& nav) {
  if (!id_) return;
  Push();
  Transform* t = transform();
  if (updatePosition && hasWritten_) {
    const Vec3 p = t->position();
    // Written (2, 0, 0) and now (2.4, 0, 0) is a slide of 0.4; now (5, 0, 0) is 3 away, over the
    // limit, and becomes a warp.
    const Vec3 d = p - written_;
    const float len = glm::length(d);
    if (len > kMovedEpsilon) {
      if (len <= kSlideLimit && nav.IsOnNavMesh(id_)) {
        nav.Move(id_, d);
      } else {
        // Read before the warp, which drops the path; an agent that was walking then asks again
        // for its last accepted destination.
        const bool walking = nav.HasPath(id_) || nav.PathPending(id_);
        if (nav.Warp(id_, p) && walking) nav.SetDestination(id_, requested_);
      }
      // What the agent made of it is written back after the step; off the mesh the Transform
      // keeps where it was put.
      written_ = nav.IsOnNavMesh(id_) ? nav.Position(id_) : p;
    }
  }
  const float yaw = CrowdYaw(t->rotation());
  // Compared as a difference of angles, so 359.9995 against 0 is a turn of 0.0005 degrees and is
  // ignored.
  if (std::fabs(math::DeltaAngle(yaw, writtenYaw_)) > kYawEpsilon) {
    nav.SetYaw(id_, yaw);
    writtenYaw_ = yaw;
  }
}

void NavMeshAgent::AfterStep(NavWorld& nav) {
  if (!id_ || !nav.IsOnNavMesh(id_)) return;
  WriteTransform(nav, updateRotation);
}

// Join, Warp and Move pass false for rotation, so the Transform is turned by the crowd step alone.
void NavMeshAgent::WriteTransform(NavWorld& nav, bool rotation) {
  Transform* t = transform();
  if (updatePosition) {
    const Vec3 p = nav.Position(id_);
    // The Transform is compared as well as written_, because game code may have moved it since the
    // last write; a standing agent leaves it untouched.
    if (p != written_ || p != t->position()) t->SetPosition(p);
    written_ = p;
    hasWritten_ = true;
  }
  if (rotation) {
    const float yaw = nav.Yaw(id_);
    if (std::fabs(math::DeltaAngle(yaw, writtenYaw_)) > kYawEpsilon) {
      // Sets the turn about Y alone, so a tilt on the Transform is lost as soon as the agent
      // turns.
      t->SetRotation(math::Euler(0, yaw, 0));
      writtenYaw_ = yaw;
    }
  }
}

// The planned status decides the result, and Partial counts as taken. requested_ changes on
// success only: after a refusal the old path stays in use, and BeforeStep must ask for that one
// again after a warp.
bool NavMeshAgent::SetDestination(const Vec3& target) {
  NavWorld* nav = NavSystem::navWorld();
  if (!nav || !id_ || !nav->IsOnNavMesh(id_)) {
    // Warned once until the next Join, so a caller that retries every frame does not fill the log.
    if (!warnedOffMesh_) {
      Log::Warning("NavMeshAgent on " + gameObject()->Path() +
                   ": SetDestination needs an enabled agent on the navigation mesh");
      warnedOffMesh_ = true;
    }
    if (nav && id_) {
      // It may have come onto a mesh since; NavWorld tries to place it once more.
      PathStatus planned;
      nav->SetDestination(id_, target, &planned);
      if (planned != PathStatus::Invalid) {
        requested_ = target;
        requestInvalid_ = false;
        return true;
      }
    }
    requestInvalid_ = true;
    return false;
  }
  Push();
  PathStatus planned;
  nav->SetDestination(id_, target, &planned);
  requestInvalid_ = planned == PathStatus::Invalid;
  if (!requestInvalid_) requested_ = target;
  return !requestInvalid_;
}

Vec3 NavMeshAgent::destination() const {
  NavWorld* nav = NavSystem::navWorld();
  if (!nav || !id_) return transform()->position();
  return nav->Destination(id_);
}

void NavMeshAgent::ResetPath() {
  NavWorld* nav = NavSystem::navWorld();
  requestInvalid_ = false;
  if (nav && id_) nav->ResetPath(id_);
}

bool NavMeshAgent::Warp(const Vec3& position) {
  NavWorld* nav = NavSystem::navWorld();
  if (!nav || !id_ || !nav->Warp(id_, position)) return false;
  requestInvalid_ = false;
  // With updatePosition this moves the Transform and written_ together, so the next BeforeStep
  // does not take the jump for a hand-made move.
  WriteTransform(*nav, false);
  return true;
}

void NavMeshAgent::Move(const Vec3& offset) {
  NavWorld* nav = NavSystem::navWorld();
  if (!nav || !id_) return;
  nav->Move(id_, offset);
  if (nav->IsOnNavMesh(id_)) WriteTransform(*nav, false);
}

Vec3 NavMeshAgent::velocity() const {
  NavWorld* nav = NavSystem::navWorld();
  return nav ? nav->Velocity(id_) : Vec3(0.f);
}

bool NavMeshAgent::isOnNavMesh() const {
  NavWorld* nav = NavSystem::navWorld();
  return nav && nav->IsOnNavMesh(id_);
}

bool NavMeshAgent::hasPath() const {
  NavWorld* nav = NavSystem::navWorld();
  return nav && nav->HasPath(id_);
}

bool NavMeshAgent::pathPending() const {
  NavWorld* nav = NavSystem::navWorld();
  return nav && nav->PathPending(id_);
}

bool NavMeshAgent::isHeldAtGate() const {
  NavWorld* nav = NavSystem::navWorld();
  return nav && nav->IsHeldAtGate(id_);
}

float NavMeshAgent::remainingDistance() const {
  NavWorld* nav = NavSystem::navWorld();
  return nav ? nav->RemainingDistance(id_) : kInfinity;
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
  // Tested first, because a refused request keeps the old path, whose own status may still be
  // Complete.
  if (requestInvalid_) return NavMeshPathStatus::PathInvalid;
  NavWorld* nav = NavSystem::navWorld();
  if (!nav || !nav->IsOnNavMesh(id_)) return NavMeshPathStatus::PathInvalid;
  switch (nav->GetPathStatus(id_)) {
    case PathStatus::Complete:
      return NavMeshPathStatus::PathComplete;
    case PathStatus::Partial:
      return NavMeshPathStatus::PathPartial;
    case PathStatus::Invalid:
      break;
  }
  return NavMeshPathStatus::PathComplete;  // no path asked for
}

REGISTER_COMPONENT(NavMeshAgent)

}  // namespace eng::nav
