#pragma once
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/Type.h"

namespace eng {

class GameObject;
class Transform;
class World;
namespace physics {
class Collider;
struct Collision;
}  // namespace physics

// Base of everything attached to a world object. Lifecycle, in the runtime's usual order:
// Awake (once, when first active), OnEnable, Start (before its first Update), Update each frame,
// LateUpdate after all Updates, OnDisable, OnDestroy (at the end of the frame it was destroyed).
class Component : public Object {
 public:
  static const TypeInfo& StaticType();
  virtual const TypeInfo& GetTypeInfo() const { return StaticType(); }
  const std::string& TypeName() const { return GetTypeInfo().name; }

  virtual void Fields(FieldVisitor&) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The frame leaves out components that keep these two as they are here: the first call marks
  // the component as having none. An override must never call Component::Update/LateUpdate.
  virtual void Update() { noUpdate_ = true; }
  virtual void LateUpdate() { noLateUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Called once, after the whole tree this component was created in has resolved its references.
  virtual void OnLoaded() {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  // Physics events, sent to every component of both objects (engine/physics). `other` is the
  // collider on the other object: for a trigger's components the one that came in, for the
  // visitor's components the trigger.
  virtual void OnTriggerEnter(physics::Collider& /*other*/) {}
  virtual void OnTriggerExit(physics::Collider& /*other*/) {}
  virtual void OnCollisionEnter(physics::Collision& /*collision*/) {}
  virtual void OnCollisionExit(physics::Collision& /*collision*/) {}
  // Its object, or an ancestor of it, was given another parent (GameObject::SetParent).
  virtual void OnTransformParentChanged() {}
  // Components with a lower order update first (a small script-order table); default 0.
  virtual int ExecutionOrder() const { return 0; }

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool noUpdate_ = false, noLateUpdate_ = false;  // found to have no Update / LateUpdate of its own
};

}  // namespace eng
