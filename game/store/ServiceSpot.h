#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/LevelMember.h"

namespace game {

class CharacterLine;

// A service counter place and the queue in front of it.
// In its level's registry while enabled (LevelMember).
class ServiceSpot : public eng::Component {
  TYPE_INFO(ServiceSpot, eng::Component)
 public:
  eng::Ref<CharacterLine> serviceLine;

  void Fields(eng::FieldVisitor& v) override;
  void Initialize() {}
  void OnEnable() override;
  void OnDisable() override;
  CharacterLine* Line() const { return serviceLine.Get(); }

 private:
  LevelMember<ServiceSpot> member_;
};

}  // namespace game
