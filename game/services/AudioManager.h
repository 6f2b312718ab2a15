#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// Music and sound effects.
class AudioManager : public eng::Component {
  TYPE_INFO(AudioManager, eng::Component)
 public:
  AudioManager* Initialize() { return this; }
};

}  // namespace game
