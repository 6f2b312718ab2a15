#include "game/characters/CrowdPresence.h"

#include "engine/core/Transform.h"

namespace game {
REGISTER_COMPONENT(CrowdPresence)

void CrowdPresence::Update() {
  eng::Transform* t = transform();
  if (t->localPosition() != eng::Vec3(0.f)) t->SetLocalPosition(eng::Vec3(0.f));
}

}  // namespace game
