/*
 * Looks up the interaction hook table as a service of the running world.
 */
#include "game/interaction/InteractionKinds.h"

#include "engine/core/World.h"

namespace game {

InteractionKinds& InteractionKinds::Get() { return eng::Service<InteractionKinds>(); }

}  // namespace game
