/*
 * Toggles a door leaf between two poses and keeps navigation in step with it. Interacted flips the
 * state, tells navigation and starts the swing, and the end of the rotation settles navigation
 * again.
 */
#include "game/customers/Door.h"

#include "engine/core/Log.h"
#include "engine/nav/NavMeshGate.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/tween/Tween.h"
#include "game/interaction/InteractionSounds.h"

namespace game {
REGISTER_COMPONENT(Door)

void Door::Fields(eng::FieldVisitor& v) {
  v("tweenDuration", tweenDuration)("openedTransform", openedTransform)("closedTransform", closedTransform)(
      "isOpen", isOpen)("doorway", doorway);
}

void Door::Start() {
  leaf_ = GetComponent<eng::nav::NavMeshObstacle>();
  ShowToNavigation(false);
}

// The gate follows isOpen at once, even mid-swing. The leaf blocks paths while open or moving;
// closed and at rest it is off and the shut gate stands for it.
void Door::ShowToNavigation(bool swinging) {
  if (eng::nav::NavMeshGate* gate = doorway.Get()) gate->shut = !isOpen;
  if (eng::nav::NavMeshObstacle* leaf = leaf_.Get()) leaf->SetEnabled(isOpen || swinging);
}

void Door::Interacted() {
  eng::Transform* t = transform();
  // Ends a swing still under way, so the new one starts from the current pose without competing
  // tweens.
  eng::tween::Tweens::Kill(t);
  isOpen = !isOpen;
  ShowToNavigation(true);
  // Both leaves of a double door sound together: each at a softer volume.
  sounds::PlayAt(isOpen ? sounds::kDoorOpen : sounds::kDoorClose, t->position(), 0.7f);
  eng::Transform* pose = (isOpen ? openedTransform : closedTransform).Get();
  if (!pose) {
    eng::Log::Warning(gameObject()->name() + ": no " + (isOpen ? "opened" : "closed") + " pose to swing to");
    ShowToNavigation(false);
    return;
  }
  eng::tween::Move(t, pose->position(), tweenDuration).SetEase(eng::tween::Ease::OutSine);
  // The door can be destroyed before the swing ends, so the callback checks a reference instead of
  // using a bare pointer.
  eng::Ref<Door> self(this);
  eng::tween::Rotate(t, pose->rotation(), tweenDuration)
      .SetEase(eng::tween::Ease::OutSine)
      .OnComplete([self] {
        if (self) self->ShowToNavigation(false);  // at rest: a closed leaf is the doorway's
      });
}

void Door::Open() {
  eng::Log::Error("Open");
  // Interacted toggles, so starting from closed makes the result open whatever the state was.
  isOpen = false;
  Interacted();
}

}  // namespace game
