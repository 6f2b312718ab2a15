#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// A service counter place.
class ServiceSpot : public eng::Component {
  TYPE_INFO(ServiceSpot, eng::Component)
 public:
  void Initialize() {}
};

}  // namespace game
