#pragma once
// One wing of the shop's double door: it swings between its opened and closed poses.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class Door : public eng::Component {
  TYPE_INFO(Door, eng::Component)
 public:
  float tweenDuration = 0.4f;
  eng::Ref<eng::Transform> openedTransform;
  eng::Ref<eng::Transform> closedTransform;
  bool isOpen = false;

  void Fields(eng::FieldVisitor& v) override;

  bool IsOpen() const { return isOpen; }
  // Swings to the other pose.
  void Interacted();
  // Swings open whatever it was.
  void Open();
};

}  // namespace game
