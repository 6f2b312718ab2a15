/*
 * Turns a box on an object into a gate of the navigation world and passes on whether it is shut.
 * NavSystem calls Join when the component is enabled and a navigation world exists, Step in each
 * frame before the agents, and Leave when it goes. The gate's box is handed over in Join alone, so
 * later moves of the object do not reach it.
 */
#include "engine/nav/NavMeshGate.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavSystem.h"

namespace eng::nav {

REGISTER_COMPONENT(NavMeshGate)

void NavMeshGate::Fields(FieldVisitor& v) { v("center", center)("size", size)("shut", shut); }

void NavMeshGate::OnEnable() { NavSystem::Register(this); }
void NavMeshGate::OnDisable() { NavSystem::Unregister(this); }

BuildBox NavMeshGate::WorldBox() const {
  const Transform* t = transform();
  BuildBox b;
  b.center = t->TransformPoint(center);
  // Half the full size, made positive: size 2 under a scale of -3 gives 3.
  b.halfExtents = glm::abs(size) * glm::abs(t->lossyScale()) * 0.5f;
  b.yawDeg = CrowdYaw(t->rotation());
  return b;
}

bool NavMeshGate::IsHolding() const {
  const NavWorld* nav = NavSystem::navWorld();
  return nav && id_ && nav->IsGateShut(id_);
}

void NavMeshGate::Join(NavWorld& nav) {
  const BuildBox b = WorldBox();
  id_ = nav.AddGate(b.center, b.halfExtents, b.yawDeg);
  // A new gate starts open, so one that is already shut differs from this and is shut by the Step
  // below.
  appliedShut_ = false;
  Step(nav);
}

void NavMeshGate::Leave(NavWorld& nav) {
  if (id_) nav.RemoveGate(id_);
  id_ = {};
}

void NavMeshGate::Step(NavWorld& nav) {
  if (!id_ || shut == appliedShut_) return;
  nav.SetGateShut(id_, shut);
  appliedShut_ = shut;
  if (shut && nav.IsBuilt() && !warnedNotBuilt_) {
    // The mesh knows its gate areas from the last build.
    const BuildBox b = WorldBox();
    bool known = false;
    for (const BuildBox& area : nav.Input().gateAreas)
      known = known || glm::distance(area.center, b.center) < 1e-3f;
    if (!known) {
      Log::Warning("NavMeshGate on " + gameObject()->Path() +
                   " was not there when the navigation mesh was built: it holds nobody until the next build");
      warnedNotBuilt_ = true;
    }
  }
}

}  // namespace eng::nav
