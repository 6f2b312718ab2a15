#pragma once
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"

namespace eng {

// The parts of a frame, in order. Engine services (routines, tweens, physics, navigation,
// rendering, the preference store) hook themselves into their phase.
enum class Phase {
  Input,         // platform input pump
  EarlyUpdate,   // before components update (ui input routing)
  Update,        // after component Update: timed routines
  Tweens,        // tweens
  Physics,       // fixed-step physics and trigger events
  Navigation,    // crowd step
  PostLate,      // after LateUpdate: "after the frame's updates" routines
  Render,
  EndOfFrame,    // after deferred destroys: preference-store commit
  Count
};

class World;
// The running world's service T (World::Current()), made on first use. Asking with no world is a
// programming error: the program stops with a message that names the service.
template <class T>
T& Service();

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the game runs in: the one ambient pointer every session service is reached
  // through. The newest live world, and the world whose frame or teardown is running.
  static World* Current() { return current_; }
  // Makes a world the current one for a scope (lifecycle callbacks, frames and teardown do
  // this themselves; a test that drives two worlds can too).
  class Scope {
   public:
    explicit Scope(World& w) : saved_(current_) { current_ = &w; }
    ~Scope() { current_ = saved_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    World* saved_;
  };

  // This world's services (see Services.h): made on first use, destroyed with the world.
  template <class T>
  T& Service() {
    if (T* t = services_.Find<T>()) return *t;
    std::unique_ptr<T> made;
    if constexpr (std::is_constructible_v<T, World&>) made = std::make_unique<T>(*this);
    else made = std::make_unique<T>();
    return services_.Put(std::move(made));
  }
  template <class T>
  T* FindService() const {
    return services_.Find<T>();
  }
  // Puts a service in place (the one there before is destroyed first).
  template <class T>
  T& SetService(std::unique_ptr<T> service) {
    return services_.Put(std::move(service));
  }
  template <class T>
  void RemoveService() {
    services_.Remove<T>();
  }
  // This world's frame times and wall clock (read through Time).
  FrameTime& Clock() { return clock_; }

  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Objects created for a scene that is still loading: invisible to the frame until Attach.
  GameObject* CreateDetached(std::string name, GameObject* parent = nullptr);
  // Bring a detached tree into the world: its components Awake and enable, in hierarchy order.
  void AttachTree(GameObject* root);

  // Deferred: the object (and its subtree) is removed at the end of the frame.
  void Destroy(GameObject* go);
  void Destroy(Component* c);
  void Destroy(GameObject* go, float delaySeconds);
  // At once (OnDisable/OnDestroy run now). Avoid inside iteration over that object.
  void DestroyImmediate(GameObject* go);

  const std::vector<GameObject*>& Roots() const { return roots_; }
  GameObject* Find(std::string_view pathOrName) const;  // "A/B" from a root, or any object by name
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto* r : roots_)
      if (r->inWorld_)
        if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto* r : roots_)
      if (r->inWorld_) {
        auto v = r->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), v.begin(), v.end());
      }
    return out;
  }
  Component* FindObjectOfType(const TypeInfo& type, bool includeInactive = false) const;

  // Scenes: objects belong to the loaded scene unless marked to survive a scene change.
  void DontDestroyOnLoad(GameObject* go);
  bool IsPersistent(const GameObject* go) const;
  // Destroy every root that is not persistent (immediately, before a new scene attaches).
  void UnloadScene();

  using SystemFn = std::function<void()>;
  int AddSystem(Phase phase, SystemFn fn, int order = 0);
  void RemoveSystem(int id);

  // One frame of dt real seconds (scaled by Time::timeScale() for game time).
  void Step(float dt);
  bool InFrame() const { return inFrame_; }
  // Runs OnApplicationQuit everywhere and marks the world as quitting (as its teardown does).
  void Quit();
  bool IsQuitting() const { return quitting_; }
  void Pause(bool paused);

  // Count of live components by type name (state dumps).
  std::map<std::string, int> CountComponents() const;
  size_t ObjectCount() const { return objects_.size(); }

  // Component lifecycle plumbing (used by GameObject).
  void OnComponentAttached(Component* c);
  void ActivateComponent(Component* c);    // awake + enable when the object is active
  void DeactivateComponent(Component* c);  // disable when it was enabled

 private:
  friend class GameObject;
  static void MarkSubtreeDestroying(GameObject* go);
  void RunStarts();
  void FlushDestroys();
  void DestroyNow(GameObject* go);
  void RemoveRoot(GameObject* go);
  void AddRoot(GameObject* go);
  void SortIfNeeded();
  // The components the frame updates: those of live_ with an Update (a LateUpdate) of their own,
  // in live_'s order, remade before a pass when live_ changed or a component was found to have
  // none.
  void RefreshUpdateLists();

  static inline World* current_ = nullptr;
  FrameTime clock_;
  ServiceSet services_;
  std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> live_;  // every awoken component; nulls are compacted each frame
  uint64_t liveVersion_ = 0;      // counts changes of live_
  std::vector<Component*> updaters_, lateUpdaters_;
  uint64_t updateListsVersion_ = ~uint64_t(0);
  bool updateListsStale_ = true;
  std::vector<Component*> pendingStart_;
  std::vector<GameObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  std::vector<std::pair<double, Ref<GameObject>>> delayedDestroy_;
  std::vector<GameObject*> persistent_;
  struct System {
    int id;
    int order;
    // Shared so a running system survives removing itself, and growing the list moves no
    // function that is running.
    std::shared_ptr<SystemFn> fn;
  };
  std::vector<System> systems_[static_cast<int>(Phase::Count)];
  int nextSystemId_ = 1;
  bool inFrame_ = false;
  bool quitting_ = false;
  bool liveDirty_ = false;
};

namespace world_detail {
[[noreturn]] void NoWorld(const char* what);
}

template <class T>
T& Service() {
  World* w = World::Current();
  if (!w) world_detail::NoWorld(typeid(T).name());
  return w->Service<T>();
}

}  // namespace eng
