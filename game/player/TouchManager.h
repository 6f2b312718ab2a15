#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// Touch input for the mobile controls.
class TouchManager : public eng::Component {
  TYPE_INFO(TouchManager, eng::Component)
 public:
};

}  // namespace game
