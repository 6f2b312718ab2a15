#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/LevelMember.h"

namespace game {

// A cabin or sink place used by one customer at a time.
// In its level's registry while enabled (LevelMember).
class InteractionVisitSpot : public eng::Component {
  TYPE_INFO(InteractionVisitSpot, eng::Component)
 public:
  void Initialize() {}
  void OnEnable() override;
  void OnDisable() override;

 private:
  LevelMember<InteractionVisitSpot> member_;
};

}  // namespace game
