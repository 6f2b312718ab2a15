#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// Where customers queue to take goods from shelves.
class MarketShelfSpot : public eng::Component {
  TYPE_INFO(MarketShelfSpot, eng::Component)
 public:
};

}  // namespace game
