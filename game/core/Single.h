#pragma once
// The game's single instances and flags belong to the session (the running world's services),
// never to process-wide statics: a new session starts with none of the last one's, and nothing a
// test does reaches the next.
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace game {

// The slot of T's single instance in a session.
template <class T>
struct Single {
  eng::Ref<T> instance;
  bool temporary = false;  // made on demand because there was none
};

// The running session's slot; nullptr when no world runs.
template <class T>
Single<T>* SingleSlot() {
  eng::World* w = eng::World::Current();
  return w ? &w->Service<Single<T>>() : nullptr;
}
// The running session's instance of T, or nullptr.
template <class T>
T* SingleInstance() {
  Single<T>* s = SingleSlot<T>();
  return s ? s->instance.Get() : nullptr;
}

// Claims the slot for `self` in its own world's session. Returns false when another live instance
// holds it (the caller is the duplicate).
template <class T>
bool ClaimSingle(T* self) {
  auto& slot = self->world().template Service<Single<T>>();
  if (T* held = slot.instance.Get(); held && held != self) return false;
  slot.instance = eng::Ref<T>(self);
  return true;
}
// Frees the slot if `self` holds it.
template <class T>
void ReleaseSingle(T* self) {
  if (auto* slot = self->world().template FindService<Single<T>>(); slot && slot->instance.GetRaw() == self)
    slot->instance.Reset();
}

}  // namespace game
