/*
 * Keeps reusable objects in one pool per template entry, so callers ask by component type and get
 * an idle object or a new one. GetItem and Release turn T into its type name, the matching
 * PoolObject owns an ObjectPool once one is needed, and the pool tells its objects of each change
 * through the IPoolable hooks.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class ObjectPool;

// Implemented by components that live in a pool (the laptop's cart rows).
class IPoolable {
 public:
  virtual ~IPoolable() = default;
  virtual eng::GameObject* worldObject() = 0;
  // Called with the object already active; pool is the one that handed it out.
  virtual void OnTakeFromPool(ObjectPool* pool) = 0;
  // Called after the object was deactivated and just before it joins the idle list.
  virtual void OnReturnToPool() = 0;
  // Called instead of OnReturnToPool when the pool is full. The pool does not deactivate or
  // destroy the object itself, so that is left to this hook.
  virtual void OnDestroyPoolObject() = 0;
};

class ObjectPool {
 public:
  ObjectPool(std::function<IPoolable*()> create, int defaultSize, int maxSize)
      : create_(std::move(create)), maxSize_(maxSize) {
    // Reserves list space only; no object is created before the first Get.
    idle_.reserve(size_t(std::max(0, defaultSize)));
  }
  IPoolable* Get();
  // False (and an error) when the object is already idle.
  bool Release(IPoolable* p);
  int CountActive() const { return active_; }
  int CountInactive() const;

 private:
  std::function<IPoolable*()> create_;
  int maxSize_;
  int active_ = 0;
  std::vector<std::pair<IPoolable*, eng::Ref<eng::GameObject>>> idle_;
};

struct PoolObject {
  int defaultSize = 10;
  int maxPoolSize = 100;
  std::string poolObject;  // template name
  std::string objectTypeName;  // type found on the template (first use)
  bool typeResolved = false;
  std::unique_ptr<ObjectPool> pool;

  void Fields(eng::FieldVisitor& v) { v("defaultSize", defaultSize)("maxPoolSize", maxPoolSize)("poolObject", poolObject); }
  const std::string& TypeName();
  // -1 means that no pool has been built yet, as opposed to 0 for a pool with nothing in use.
  int ActiveCount() const { return pool ? pool->CountActive() : -1; }
  int InactiveCount() const { return pool ? pool->CountInactive() : -1; }
};

class ObjectPoolingManager : public eng::Component {
  TYPE_INFO(ObjectPoolingManager, eng::Component)
 public:
  std::vector<PoolObject> poolObjects;
  // The session's pool root (set by Initialize).
  static eng::Transform* PoolRoot();

  ObjectPoolingManager* Initialize();
  void Fields(eng::FieldVisitor& v) override { v("poolObjects", poolObjects); }
  void OnDestroy() override;

  template <class T>
  T* GetItem() {
    PoolObject* e = EntryFor(T::StaticType().name);
    if (!e) return nullptr;
    return dynamic_cast<T*>(GetFrom(*e));
  }
  template <class T>
  void Release(IPoolable* p) {
    if (PoolObject* e = EntryFor(T::StaticType().name)) ReleaseTo(*e, p);
  }

 private:
  PoolObject* EntryFor(const std::string& typeName);
  IPoolable* GetFrom(PoolObject& e);
  void ReleaseTo(PoolObject& e, IPoolable* p);
};

}  // namespace game
