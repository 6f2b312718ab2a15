#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace eng {

class World;

class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }
  World& world() const { return *world_; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself and every ancestor (kept up to date by SetActive and SetParent, not walked).
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  void SetParent(GameObject* newParent, bool worldPositionStays = true);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  // "A/B/C" relative to this object, or a plain name of a direct child.
  GameObject* FindChild(std::string_view path) const;
  // First descendant with that name, depth first.
  GameObject* FindDeepChild(std::string_view name) const;
  // Path from the root of its tree, names joined with "/".
  std::string Path() const;

  // Components ---------------------------------------------------------------------------
  Component* AddComponent(const TypeInfo& type);
  template <class T>
  T* AddComponent() {
    auto* c = new T();
    Attach(c);
    return c;
  }
  template <class T>
  T* GetOrAddComponent() {
    if (T* c = GetComponent<T>()) return c;
    return AddComponent<T>();
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // Exact type (not derived types).
  Component* GetComponentExact(const TypeInfo& type) const;
  Component* GetComponentByType(const TypeInfo& type) const;
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Self first, then descendants depth first in hierarchy order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto* ch : children_) {
      if (!includeInactive && !ch->activeSelf_) continue;
      if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive, true);
    return out;
  }
  // Self first, then ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
      if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
  }

  bool IsInWorld() const { return inWorld_; }

 private:
  friend class World;
  friend class Transform;
  void Attach(Component* c);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool isRoot) const {
    if (!includeInactive && (isRoot ? !activeInHierarchy() : !activeSelf_)) return;
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* ch : children_) ch->CollectInChildren<T>(out, includeInactive, false);
  }
  void PropagateActive(bool becameActive);
  // Recomputes activeInHierarchy_ here and below, after activeSelf_ or the parent changed.
  void RefreshActiveInHierarchy();
  void NotifyParentChanged();  // OnTransformParentChanged down the subtree

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool inWorld_ = false;  // false while a scene is still loading in the background
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}

// ---- references in data: a path to an object; a component reference takes that object's
// component of the field's type ------------------------------------------------------------
template <class T>
struct FieldCodec<Ref<T>> {
  static void Read(FieldVisitor& v, const Json& j, Ref<T>& r) {
    v.DeferRef(j, [&r](GameObject* go) {
      if (!go) {
        r.Reset();
        return;
      }
      if constexpr (std::is_same_v<T, GameObject>) {
        r = Ref<T>(go);
      } else if constexpr (std::is_same_v<T, Transform>) {
        r = Ref<T>(go->transform());
      } else if constexpr (!std::is_base_of_v<Object, T>) {
        // An interface: the first component that implements it.
        for (auto& c : go->components())
          if (auto* t = dynamic_cast<T*>(c.get())) {
            r = Ref<T>(t, c->Handle());
            return;
          }
        r.Reset();
      } else {
        r = Ref<T>(go->GetComponent<T>());
      }
    });
  }
  static Json Write(FieldVisitor& v, const Ref<T>& r) {
    T* t = r.Get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) return v.RefToJson(t);
    else if constexpr (std::is_base_of_v<Object, T> || std::is_same_v<T, Transform>) return v.RefToJson(t->gameObject());
    else return nullptr;
  }
};

}  // namespace eng
