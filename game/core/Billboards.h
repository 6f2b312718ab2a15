#pragma once
// Labels that turn towards the viewer (price tags, timers, markers on world canvases).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class Player;

// Faces along the horizontal direction from the player to itself, so its text (read from the
// -Z side, as world canvases are) reads right for the player. Takes the player once, on its
// first frame.
class AlwaysLookPlayer : public eng::Component {
  TYPE_INFO(AlwaysLookPlayer, eng::Component)
 public:
  void Start() override;
  void LateUpdate() override;

 private:
  eng::Ref<eng::Transform> player_;
};

// Takes the orientation of `toLookAt` (the main camera when unset) after every other update of
// the frame, the camera's move included, except the angles it keeps fixed at their starting
// values. flipXAxis / flipYAxis mirror its local scale once, at start.
class LookAtTransform : public eng::Component {
  TYPE_INFO(LookAtTransform, eng::Component)
 public:
  eng::Ref<eng::Transform> toLookAt;
  bool flipXAxis = false, flipYAxis = false;
  bool fixedXAxis = false, fixedYAxis = false, fixedZAxis = false;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;
  void LateUpdate() override;
  // After the camera brain has placed the camera.
  int ExecutionOrder() const override { return 100001; }

 private:
  eng::Vec3 startAngles_{0};
};

}  // namespace game
