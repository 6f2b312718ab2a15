#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// The guided first game.
class TutorialManager : public eng::Component {
  TYPE_INFO(TutorialManager, eng::Component)
 public:
};

}  // namespace game
