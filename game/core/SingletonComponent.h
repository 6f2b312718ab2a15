#pragma once
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Record.h"
#include "game/core/Single.h"

namespace game {

// The single instance of a manager component in the session (see Single.h). Reached through
// Instance(); a second copy destroys itself; a missing one is created on demand (with a warning).
// Once the world is quitting (or being torn down) Instance() hands out nothing instead of making
// fresh objects from destroy hooks.
template <class T>
class SingletonComponent : public eng::Component {
 public:
  static T* Instance() {
    eng::World* w = eng::World::Current();
    if (!w) return nullptr;
    auto& slot = w->Service<Single<T>>();
    if (T* t = slot.instance.Get()) return t;
    if (w->IsQuitting()) return nullptr;
    if (T* found = w->FindObjectOfType<T>()) {
      slot.instance = eng::Ref<T>(found);
      return found;
    }
    const std::string name = T::StaticType().name;
    eng::Log::Warning("No instance of game::" + name + ", a temporary one is created.");
    slot.temporary = true;
    auto* go = w->CreateObject("Temp Instance of " + name);
    go->AddComponent<T>();
    if (!slot.instance) {
      eng::Log::Error("Problem during the creation of " + name);
      return nullptr;
    }
    return slot.instance.Get();
  }
  static bool HasInstance() { return SingleInstance<T>() != nullptr; }
  // True when the session's instance had to be made on demand.
  static bool IsTemporaryInstance() {
    Single<T>* s = SingleSlot<T>();
    return s && s->temporary;
  }

  virtual void Init() {}

  void Awake() override {
    if (!ClaimSingle(static_cast<T*>(this))) {
      eng::Log::Warning("Another instance of " + T::StaticType().name + " is already exist! Destroying self...");
      world().DestroyImmediate(gameObject());
      return;
    }
    Init();
  }
  void OnApplicationQuit() override { ReleaseSingle(static_cast<T*>(this)); }
  void OnDestroy() override { ReleaseSingle(static_cast<T*>(this)); }
};

// Settings records loaded lazily from the publisher settings folder, once per session. The
// session keeps a record handle: after the content is reloaded it reads empty and the next
// Instance() loads the new record.
template <class T>
class SingletonSettings : public eng::Record {
 public:
  static T* Instance() {
    eng::World* w = eng::World::Current();
    if (!w) return nullptr;
    auto& slot = w->Service<Loaded>();
    if (T* t = slot.record.Get()) return t;
    auto all = eng::Records::LoadAll<T>("Tarvolo SDK");
    if (all.empty()) eng::Log::Error("Tarvolo SDK : Settings File Missing !");
    else slot.record = all.front();
    return slot.record.Get();
  }

 private:
  struct Loaded {
    eng::RecordRef<T> record;
  };
};

}  // namespace game
