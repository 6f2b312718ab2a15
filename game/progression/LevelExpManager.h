#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// Experience and levels.
class LevelExpManager : public eng::Component {
  TYPE_INFO(LevelExpManager, eng::Component)
 public:
};

}  // namespace game
