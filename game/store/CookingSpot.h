#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/LevelMember.h"

namespace game {

// A kitchen place.
// In its level's registry while enabled (LevelMember).
class CookingSpot : public eng::Component {
  TYPE_INFO(CookingSpot, eng::Component)
 public:
  void OnEnable() override;
  void OnDisable() override;

 private:
  LevelMember<CookingSpot> member_;
};

}  // namespace game
