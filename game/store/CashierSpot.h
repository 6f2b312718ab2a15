#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/LevelMember.h"

namespace game {

// The checkout desk's place in the level.
// In its level's registry while enabled (LevelMember).
class CashierSpot : public eng::Component {
  TYPE_INFO(CashierSpot, eng::Component)
 public:
  void Initialize() {}
  void OnEnable() override;
  void OnDisable() override;

 private:
  LevelMember<CashierSpot> member_;
};

}  // namespace game
