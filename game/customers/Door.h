#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// One wing of the shop's double door.
class Door : public eng::Component {
  TYPE_INFO(Door, eng::Component)
 public:
  bool isOpen = false;
  void Fields(eng::FieldVisitor& v) override { v("isOpen", isOpen); }
};

}  // namespace game
