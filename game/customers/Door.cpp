#include "game/customers/Door.h"

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/interaction/InteractionSounds.h"

namespace game {
REGISTER_COMPONENT(Door)

void Door::Fields(eng::FieldVisitor& v) {
  v("tweenDuration", tweenDuration)("openedTransform", openedTransform)("closedTransform", closedTransform)(
      "isOpen", isOpen);
}

void Door::Interacted() {
  eng::Transform* t = transform();
  eng::tween::Tweens::Kill(t);
  isOpen = !isOpen;
  // Both leaves of a double door sound together: each at a softer volume.
  sounds::PlayAt(isOpen ? sounds::kDoorOpen : sounds::kDoorClose, t->position(), 0.7f);
  eng::Transform* pose = (isOpen ? openedTransform : closedTransform).Get();
  if (!pose) {
    eng::Log::Warning(gameObject()->name() + ": no " + (isOpen ? "opened" : "closed") + " pose to swing to");
    return;
  }
  eng::tween::Move(t, pose->position(), tweenDuration).SetEase(eng::tween::Ease::OutSine);
  eng::tween::Rotate(t, pose->rotation(), tweenDuration).SetEase(eng::tween::Ease::OutSine);
}

void Door::Open() {
  eng::Log::Error("Open");
  isOpen = false;
  Interacted();
}

}  // namespace game
