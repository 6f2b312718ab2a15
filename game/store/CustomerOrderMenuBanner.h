#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/LevelMember.h"

namespace game {

// A menu banner showing an order.
// In its level's registry while enabled (LevelMember).
class CustomerOrderMenuBanner : public eng::Component {
  TYPE_INFO(CustomerOrderMenuBanner, eng::Component)
 public:
  void OnEnable() override;
  void OnDisable() override;

 private:
  LevelMember<CustomerOrderMenuBanner> member_;
};

}  // namespace game
