#include "game/characters/CrowdPresence.h"

#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"

namespace game {
REGISTER_COMPONENT(CrowdPresence)

void CrowdPresence::Update() {
  eng::Transform* t = transform();
  if (t->localPosition() != eng::Vec3(0.f)) t->SetLocalPosition(eng::Vec3(0.f));
  // Standing still the person is cut out of the mesh (walkers plan their way round); the agent
  // steps out of the crowd meanwhile, or the cut would push it aside.
  auto* cut = GetComponent<eng::nav::NavMeshObstacle>();
  auto* agent = GetComponent<eng::nav::NavMeshAgent>();
  if (!cut || !agent) return;
  const bool walking = !cut->IsCarved();
  if (agent->enabled() != walking) agent->SetEnabled(walking);
}

}  // namespace game
