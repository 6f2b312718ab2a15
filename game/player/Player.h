#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// The person the player controls. IsCanMove freezes it (cut-scenes, panels).
class Player : public eng::Component {
  TYPE_INFO(Player, eng::Component)
 public:
  bool IsCanMove = true;
  void Fields(eng::FieldVisitor& v) override { v("IsCanMove", IsCanMove); }
};

}  // namespace game
