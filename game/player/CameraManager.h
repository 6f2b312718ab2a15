#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// Virtual cameras and camera visits.
class CameraManager : public eng::Component {
  TYPE_INFO(CameraManager, eng::Component)
 public:
  CameraManager* Initialize() { return this; }
};

}  // namespace game
