#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/LevelMember.h"

namespace game {

// A service counter place.
// In its level's registry while enabled (LevelMember).
class ServiceSpot : public eng::Component {
  TYPE_INFO(ServiceSpot, eng::Component)
 public:
  void Initialize() {}
  void OnEnable() override;
  void OnDisable() override;

 private:
  LevelMember<ServiceSpot> member_;
};

}  // namespace game
