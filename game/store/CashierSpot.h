#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// The checkout desk's place in the level.
class CashierSpot : public eng::Component {
  TYPE_INFO(CashierSpot, eng::Component)
 public:
  void Initialize() {}
};

}  // namespace game
