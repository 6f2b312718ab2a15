#pragma once
#include <mutex>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Record.h"

namespace game {

// Shutdown flag shared by every singleton: once the game is quitting, Instance() hands out
// nothing instead of creating fresh objects from destroy hooks.
struct AppLifetime {
  static bool quitting;
};

// The single instance of a manager component. Reached through Instance(); a second copy
// destroys itself; a missing one is created on demand (with a warning).
template <class T>
class SingletonComponent : public eng::Component {
 public:
  static T* Instance() {
    if (T* t = mInstance.Get()) return t;
    if (AppLifetime::quitting) return nullptr;
    eng::World* w = eng::World::Current();
    if (!w) return nullptr;
    if (T* found = w->FindObjectOfType<T>()) {
      mInstance = eng::Ref<T>(found);
      return found;
    }
    const std::string name = T::StaticType().name;
    eng::Log::Warning("No instance of game::" + name + ", a temporary one is created.");
    isTemporaryInstance = true;
    auto* go = w->CreateObject("Temp Instance of " + name);
    go->AddComponent<T>();
    if (!mInstance) {
      eng::Log::Error("Problem during the creation of " + name);
      return nullptr;
    }
    return mInstance.Get();
  }
  static bool HasInstance() { return bool(mInstance); }

  virtual void Init() {}

  void Awake() override {
    if (!mInstance) {
      mInstance = eng::Ref<T>(static_cast<T*>(this));
    } else if (mInstance.Get() != static_cast<T*>(this)) {
      eng::Log::Warning("Another instance of " + T::StaticType().name + " is already exist! Destroying self...");
      world().DestroyImmediate(gameObject());
      return;
    }
    Init();
  }
  void OnApplicationQuit() override { mInstance.Reset(); }
  void OnDestroy() override {
    if (mInstance.GetRaw() == static_cast<T*>(this)) mInstance.Reset();
  }

  static inline eng::Ref<T> mInstance;
  static inline bool isTemporaryInstance = false;
};

// Settings records loaded lazily from the publisher settings folder.
template <class T>
class SingletonSettings : public eng::Record {
 public:
  static T* Instance() {
    if (instance) return instance;
    std::lock_guard<std::mutex> lock(LockObj());
    if (!instance) {
      auto all = eng::Records::LoadAll<T>("Tarvolo SDK");
      if (all.empty()) eng::Log::Error("Tarvolo SDK : Settings File Missing !");
      else instance = all.front();
    }
    return instance;
  }
  static inline T* instance = nullptr;
  static std::mutex& LockObj() {
    static std::mutex m;
    return m;
  }
};

}  // namespace game
