#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// Chooses the desktop or the touch controls once at start.
class DesktopMobileSwitchManager : public eng::Component {
  TYPE_INFO(DesktopMobileSwitchManager, eng::Component)
 public:
  bool isMobile = false;
  void Initialize() {}
  void Fields(eng::FieldVisitor& v) override { v("isMobile", isMobile); }
};

}  // namespace game
