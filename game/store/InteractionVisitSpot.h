#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// A cabin or sink place used by one customer at a time.
class InteractionVisitSpot : public eng::Component {
  TYPE_INFO(InteractionVisitSpot, eng::Component)
 public:
  void Initialize() {}
};

}  // namespace game
