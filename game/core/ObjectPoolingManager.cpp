/*
 * Hands out pooled objects by component type name and takes them back. GetFrom builds an entry's
 * ObjectPool on first use, with a create function that spawns the template under the manager;
 * ObjectPool::Get then prefers an idle object to a new one. Idle objects are held by pointer and
 * Ref together, so one destroyed while idle is noticed instead of reused.
 */
#include "game/core/ObjectPoolingManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Content.h"
#include "engine/data/Prefab.h"
#include "game/core/Single.h"

namespace game {
REGISTER_COMPONENT(ObjectPoolingManager)

IPoolable* ObjectPool::Get() {
  // The last object released comes out first. The Ref is tested before the pointer is used,
  // because the pointer alone cannot tell that its object is gone.
  while (!idle_.empty()) {
    auto [p, ref] = idle_.back();
    idle_.pop_back();
    if (!ref) continue;  // destroyed while idle
    ref->SetActive(true);
    ++active_;
    p->OnTakeFromPool(this);
    return p;
  }
  IPoolable* p = create_();
  if (!p) return nullptr;
  ++active_;
  p->worldObject()->SetActive(true);
  p->OnTakeFromPool(this);
  return p;
}

bool ObjectPool::Release(IPoolable* p) {
  if (!p) return false;
  for (auto& [q, ref] : idle_)
    if (q == p) {
      eng::Log::Error("Trying to release an object that has already been released to the pool.");
      return false;
    }
  // Stays at zero when more objects are released than were taken.
  active_ = std::max(0, active_ - 1);
  // Room is judged by the live idle objects, so entries whose object is gone take up none. With
  // maxSize_ 2 and two live ones idle, a third is not kept.
  if (CountInactive() < maxSize_) {
    p->worldObject()->SetActive(false);
    p->OnReturnToPool();
    idle_.push_back({p, eng::Ref<eng::GameObject>(p->worldObject())});
  } else {
    p->OnDestroyPoolObject();
  }
  return true;
}

int ObjectPool::CountInactive() const {
  int n = 0;
  for (auto& [p, ref] : idle_)
    if (ref) ++n;
  return n;
}

const std::string& PoolObject::TypeName() {
  static const std::string null = "Null";
  if (!typeResolved) {
    // Set before the lookup, so a template that yields no type is not searched again on every
    // call.
    typeResolved = true;
    const eng::Json* tpl = poolObject.empty() ? nullptr : eng::data::Content::Template(poolObject);
    if (tpl && tpl->contains("components") && (*tpl)["components"].is_array())
      for (auto& c : (*tpl)["components"]) {
        std::string t = c.value("type", std::string());
        const eng::TypeInfo* info = eng::TypeRegistry::Find(t);
        if (info && info->createComponent) {
          // The first component that is a pool member names the pool.
          std::unique_ptr<eng::Component> probe(info->createComponent());
          if (dynamic_cast<IPoolable*>(probe.get())) {
            objectTypeName = t;
            break;
          }
        }
      }
    // With no poolable component on the template, the first listed type names the entry.
    if (objectTypeName.empty() && tpl && tpl->contains("components") && !(*tpl)["components"].empty())
      objectTypeName = (*tpl)["components"][0].value("type", std::string());
  }
  return objectTypeName.empty() ? null : objectTypeName;
}

ObjectPoolingManager* ObjectPoolingManager::Initialize() {
  world().Service<Single<ObjectPoolingManager>>().instance = this;
  return this;
}

void ObjectPoolingManager::OnDestroy() { ReleaseSingle(this); }

eng::Transform* ObjectPoolingManager::PoolRoot() {
  ObjectPoolingManager* m = SingleInstance<ObjectPoolingManager>();
  return m ? m->transform() : nullptr;
}

PoolObject* ObjectPoolingManager::EntryFor(const std::string& typeName) {
  // When two entries resolve to the same type name, the first one serves every request.
  for (auto& e : poolObjects)
    if (e.TypeName() == typeName) return &e;
  return nullptr;
}

IPoolable* ObjectPoolingManager::GetFrom(PoolObject& e) {
  if (!e.pool) {
    // Captured by value, so the create function does not depend on the entry staying at its
    // address in the vector.
    std::string tpl = e.poolObject;
    eng::Transform* parent = transform();
    e.pool = std::make_unique<ObjectPool>(
        [tpl, parent]() -> IPoolable* {
          eng::data::SpawnOptions o;
          o.parent = parent->gameObject();
          eng::GameObject* go = eng::data::Spawn(*eng::World::Current(), tpl, o);
          if (!go) return nullptr;
          IPoolable* p = go->GetComponent<IPoolable>();
          if (!p) {
            eng::Log::Error("Pool Object does not contain IPooling interface (" + go->Path() + ")");
            return nullptr;
          }
          return p;
        },
        e.defaultSize, e.maxPoolSize);
  }
  return e.pool->Get();
}

void ObjectPoolingManager::ReleaseTo(PoolObject& e, IPoolable* p) {
  if (!e.pool) return;
  e.pool->Release(p);
}

}  // namespace game
