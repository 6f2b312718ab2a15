#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// A menu banner showing an order.
class CustomerOrderMenuBanner : public eng::Component {
  TYPE_INFO(CustomerOrderMenuBanner, eng::Component)
 public:
};

}  // namespace game
