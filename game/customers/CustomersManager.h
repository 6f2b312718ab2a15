#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// Passers-by on the street and the customers they become.
class CustomersManager : public eng::Component {
  TYPE_INFO(CustomersManager, eng::Component)
 public:
};

}  // namespace game
