#pragma once
// A shape cut out of the navigation mesh while the component is enabled in an active object:
// a piece that can be moved, a closed door, a wall that will open later. Enabling
// carves it, disabling opens the mesh again (the mesh changes in the next crowd step; agents
// with a destination re-plan then, and an agent standing inside is put beside it).
//
// The shape follows the Transform: position, scale and the turn about Y (tilts are ignored).
// After it has moved more than carvingMoveThreshold (or turned more than 1 degree, or the shape
// fields changed) it is re-carved: with carveOnlyStationary once it has stood still for
// carvingTimeToStationary seconds (the mesh is open while it moves), otherwise at once.
//
// Colliders on the obstacle's object or below it are not baked into the mesh by
// NavMesh::BuildFromWorld: the obstacle stands for them, so switching it off really opens the
// way. Only carving obstacles exist here; carving = false leaves the mesh alone.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavWorld.h"

namespace eng::nav {

enum class NavMeshObstacleShape { Capsule = 0, Box = 1 };

class NavMeshObstacle : public Component {
  TYPE_INFO(NavMeshObstacle, Component)
 public:
  NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
  Vec3 center{0.f};      // local, before the object's scale
  Vec3 size{1.f};        // box: full size, local units
  float radius = 0.5f;   // capsule (carved as an upright cylinder)
  float height = 2.f;    // capsule
  bool carving = true;
  float carvingMoveThreshold = 0.1f;
  float carvingTimeToStationary = 0.5f;
  bool carveOnlyStationary = true;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // True while its shape is cut into the navigation world (it may still wait for the next
  // crowd step to reach the mesh).
  bool IsCarved() const { return !pieces_.empty(); }

 private:
  friend class NavSystem;
  friend struct NavSystemState;
  struct Pose {
    Vec3 position{0.f};
    float yaw = 0;
    Vec3 scale{1.f};
    NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
    Vec3 center{0.f}, size{0.f};
    float radius = 0, height = 0;
  };
  Pose CurrentPose() const;
  static bool Moved(const Pose& a, const Pose& b, float threshold, float turnDeg);
  void Carve(NavWorld& nav);
  void Uncarve(NavWorld& nav);
  void Step(NavWorld& nav, float dt);

  std::vector<ObstacleId> pieces_;  // long boxes are cut in several pieces
  Pose carved_;                     // pose of the carved shape
  Pose last_;                       // pose seen at the last step
  float stillTime_ = 0;
  bool waiting_ = false;  // moved: waits to stand still before carving again
  bool warnedNoCarve_ = false;
};

}  // namespace eng::nav

namespace eng {
// In data the shape is "Box" or "Capsule" (or its number).
template <>
struct FieldCodec<nav::NavMeshObstacleShape> {
  static void Read(FieldVisitor&, const Json& j, nav::NavMeshObstacleShape& v) {
    if (j.is_string()) {
      if (j.get<std::string>() == "Box") v = nav::NavMeshObstacleShape::Box;
      if (j.get<std::string>() == "Capsule") v = nav::NavMeshObstacleShape::Capsule;
    } else if (j.is_number()) {
      v = j.get<int>() == 0 ? nav::NavMeshObstacleShape::Capsule : nav::NavMeshObstacleShape::Box;
    }
  }
  static Json Write(FieldVisitor&, const nav::NavMeshObstacleShape& v) {
    return v == nav::NavMeshObstacleShape::Box ? "Box" : "Capsule";
  }
};

using nav::NavMeshObstacle;
using nav::NavMeshObstacleShape;
}  // namespace eng
