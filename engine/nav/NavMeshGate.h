#pragma once
// A doorway that can be shut (a door): a box on the floor, local to its object like a
// NavMeshObstacle's (center and size before the object's scale, turned with the object about Y).
// NavMesh::BuildFromWorld builds the floor inside the box into polygons of its own; while the
// component is enabled in an active object, `shut` holds people out of it (see
// NavWorld::AddGate): paths still run through the doorway, walkers heading through wait at its
// edge, someone inside when it shuts is put beside it, and they walk on when it opens.
//
// `shut` may be written at any time; the change reaches the crowd at its next step. The box is
// taken where the object stands when the mesh is built and when the component is enabled: a gate
// does not follow its object about. A gate enabled where the last build saw none holds nobody
// until the mesh is built again (logged).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavWorld.h"

namespace eng::nav {

class NavMeshGate : public Component {
  TYPE_INFO(NavMeshGate, Component)
 public:
  Vec3 center{0.f};  // local, before the object's scale
  Vec3 size{1.f};    // full size, local units
  bool shut = false;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // The box in the world, as a build input (BuildInput::gateAreas) takes it.
  BuildBox WorldBox() const;
  // True while it holds people out (shut, and in the navigation world).
  bool IsHolding() const;

 private:
  friend class NavSystem;
  friend struct NavSystemState;
  void Join(NavWorld& nav);
  void Leave(NavWorld& nav);
  void Step(NavWorld& nav);

  GateId id_;
  bool appliedShut_ = false;
  bool warnedNotBuilt_ = false;
};

}  // namespace eng::nav

namespace eng {
using nav::NavMeshGate;
}  // namespace eng
