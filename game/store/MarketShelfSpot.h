#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/LevelMember.h"

namespace game {

// Where customers queue to take goods from shelves.
// In its level's registry while enabled (LevelMember).
class MarketShelfSpot : public eng::Component {
  TYPE_INFO(MarketShelfSpot, eng::Component)
 public:
  void OnEnable() override;
  void OnDisable() override;

 private:
  LevelMember<MarketShelfSpot> member_;
};

}  // namespace game
