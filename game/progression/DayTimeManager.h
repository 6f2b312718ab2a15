#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// The in-game day clock.
class DayTimeManager : public eng::Component {
  TYPE_INFO(DayTimeManager, eng::Component)
 public:
  // Day time while the clock runs; the day cycle is not built yet, so it is always day.
  static bool IsInDayTime() { return true; }
};

}  // namespace game
