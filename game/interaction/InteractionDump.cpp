/*
 * Reports the player's current target and carried object as hierarchy paths, read from the two
 * managers in the running world.
 */
#include "game/interaction/InteractionDump.h"

#include "engine/core/World.h"
#include "game/interaction/HoldableObject.h"
#include "game/interaction/InteractableObject.h"
#include "game/interaction/PlayerInterarctionManager.h"
#include "game/interaction/PlayerObjectHoldManager.h"

namespace game {

void DumpInteraction(eng::Json& player) {
  // Both keys are written before the first early return, so a reader finds them even with no
  // world. The managers are searched for with inactive objects included.
  player["aim"] = nullptr;
  player["holding"] = nullptr;
  eng::World* w = eng::World::Current();
  if (!w) return;
  if (auto* m = w->FindObjectOfType<PlayerInterarctionManager>(true))
    if (InteractableObject* t = m->LastTargetedInteractableObject()) player["aim"] = t->gameObject()->Path();
  if (auto* h = w->FindObjectOfType<PlayerObjectHoldManager>(true))
    if (HoldableObject* held = h->CurrentHoldingObject()) player["holding"] = held->gameObject()->Path();
}

}  // namespace game
