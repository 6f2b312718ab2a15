/*
 * Gives an aimable object its name, its two outlines and its interaction event. Awake puts out the
 * target ring, Start settles the name, and from then on callers switch the rings and call
 * Interacted, which passes the character on to the listeners of OnInteracted.
 */
#include "game/interaction/InteractableObject.h"

#include "game/furniture/Furniture.h"
#include "game/interaction/InteractionKinds.h"
#include "game/interaction/Outlinable.h"

namespace game {
REGISTER_COMPONENT(InteractableObject)

void InteractableObject::Fields(eng::FieldVisitor& v) {
  v("interactDelayDuration", interactDelayDuration)("outlinable", outlinable)("initialOutlinable", initialOutlinable)(
      "isRequireHoldObjectToInteract", isRequireHoldObjectToInteract)("isInteractsAfterTouchEnd",
                                                                       isInteractsAfterTouchEnd)("displayName",
                                                                                                 displayName);
}

// If both references name the same outline it is left on, since switching it off here would also
// put out the attention ring.
void InteractableObject::Awake() {
  // The target ring only comes on when aimed at.
  if (Outlinable* o = outlinable.Get(); o && o != initialOutlinable.Get()) o->SetEnabled(false);
}

// Done in Start because the product name hook is filled during the Awake of the manager that owns
// it. With no furniture record and an empty or missing product name, the authored displayName
// stays.
void InteractableObject::Start() {
  // A piece of furniture or a product is named after its catalog record; the product wins.
  if (auto* f = GetComponentInChildren<Furniture>(true); f && f->data) displayName = f->data->DisplayName;
  if (InteractionKinds::Get().productDisplayName) {
    std::string name = InteractionKinds::Get().productDisplayName(gameObject());
    if (!name.empty()) displayName = name;
  }
}

// character can be null: the HUD's interact button passes whatever player it finds, which may be
// none.
void InteractableObject::Interacted(Character* character) {
  if (OnInteracted.HasListeners()) OnInteracted(character);
}

void InteractableObject::ShowOutline() {
  if (Outlinable* o = outlinable.Get()) o->SetEnabled(true);
  if (Outlinable* o = initialOutlinable.Get()) o->SetEnabled(false);
}

// The attention ring goes out as well, so looking away does not bring it back;
// EnableInitialOutline has to be called for that.
void InteractableObject::HideOutline() {
  if (Outlinable* o = outlinable.Get()) o->SetEnabled(false);
  if (Outlinable* o = initialOutlinable.Get()) o->SetEnabled(false);
}

void InteractableObject::EnableInitialOutline() {
  if (Outlinable* o = initialOutlinable.Get()) o->SetEnabled(true);
}

}  // namespace game
