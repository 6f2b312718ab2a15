#pragma once
// The animation parameters the game's people are driven by (their kinds as the game sets them):
//   "MovementInput" float  walk blend, 0 standing .. 0.8 walking (eased by the animator handler)
//   "Speed"         float  the player body's walk blend (0..1)
//   "IsCarrying"    bool   holding something in front (a served item, a bag, a pack)
//   "IsInteractingWithShelf" bool  taking products from a shelf (the rig's reach)
//   "InPayment"     bool   holding out cash or a card at the checkout (the rig's offer)
//   "IsInteracting" bool   busy with the hands: wiping, washing, working a desk, a cabin visit
//   "IsCooking"     bool   a kitchen worker at the stove
//   "IsSitting"     bool   seated (a visit spot may name it as its interaction parameter)
//   "Puke"          trigger  a bout of sickness (a few seconds, then back to normal)
//   "Die"           trigger  collapse to the ground and stay there
// Other animated objects use their own: "IsOpen" (bool, boxes, bins), "Drive" (trigger, the
// delivery car), "MotionTime" (float, fill levels), "OrderNo" (int).
//
// A person's rig reads the shelf and payment poses under the game's names: a figure names them on
// the rig it adds, and the people's templates name them in data (scripts/level/make_templates.py).
#include "engine/anim/ProceduralRig.h"

namespace game {

inline constexpr const char* kShelfAnimationParameter = "IsInteractingWithShelf";
inline constexpr const char* kPaymentAnimationParameter = "InPayment";

// Names the game's parameters on a person's rig.
inline void UseGameAnimationParameters(eng::ProceduralRig& rig) {
  rig.reachParameter = kShelfAnimationParameter;
  rig.offerParameter = kPaymentAnimationParameter;
}

}  // namespace game
