#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// The store's expansion grid. This first version knows the level only.
class ExpandsManager : public eng::Component {
  TYPE_INFO(ExpandsManager, eng::Component)
 public:
  void Initialize() {}
  // Store expansions bought so far (0 until the expansion grid opens cells).
  static int ExpandLevel();
};

}  // namespace game
