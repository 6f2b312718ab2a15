#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// A kitchen place.
class CookingSpot : public eng::Component {
  TYPE_INFO(CookingSpot, eng::Component)
 public:
};

}  // namespace game
