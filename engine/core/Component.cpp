/*
 * Reaches a component's transform and world through its owning object, and passes changes of its
 * enabled flag on to the world.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace eng {

const TypeInfo& Component::StaticType() {
  static TypeInfo info = [] {
    TypeInfo i;
    i.name = "Component";
    return i;
  }();
  return info;
}

Transform* Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !IsDestroying() && gameObject_ && gameObject_->IsInWorld() && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is already stored, so IsActiveAndEnabled can use it later, but the world hears of it
  // only for active objects.
  if (!gameObject_ || !gameObject_->IsInWorld() || !gameObject_->activeInHierarchy()) return;
  if (on) world().ActivateComponent(this);
  else world().DeactivateComponent(this);
}

}  // namespace eng
