#pragma once
// One wing of the shop's double door: it swings between its opened and closed poses.
//
// People cannot walk through a closed door. The leaf tells the navigation so: closed, it shuts
// its `doorway` (a gate: people keep their way through it and wait at it); while it is open or
// swinging, its own obstacle (a NavMeshObstacle on the leaf, when there is one) cuts the leaf out
// of the mesh wherever it stands, so people walk round an open leaf and a swinging one sweeps
// them aside.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace eng::nav {
class NavMeshGate;
class NavMeshObstacle;
}  // namespace eng::nav

namespace game {

class Door : public eng::Component {
  TYPE_INFO(Door, eng::Component)
 public:
  float tweenDuration = 0.4f;
  eng::Ref<eng::Transform> openedTransform;
  eng::Ref<eng::Transform> closedTransform;
  bool isOpen = false;
  eng::Ref<eng::nav::NavMeshGate> doorway;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;

  bool IsOpen() const { return isOpen; }
  // Swings to the other pose.
  void Interacted();
  // Swings open whatever it was.
  void Open();

 private:
  // The navigation's view of the leaf: the doorway shut while closed, the leaf cut out of the
  // mesh while open or `swinging`.
  void ShowToNavigation(bool swinging);
  eng::Ref<eng::nav::NavMeshObstacle> leaf_;
};

}  // namespace game
