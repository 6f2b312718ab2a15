/*
 * Keeps the object tree, the cached active flags and the component list in step. SetActive and
 * SetParent first bring the flags of the whole subtree up to date, and only then let
 * PropagateActive have the world activate or deactivate components, so callbacks see settled
 * flags. SetParent also moves the object between a child list and the world's root list. While an
 * object is not in the world, its flags are still kept, but these methods neither activate its
 * components nor touch the root list.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(this) {}
GameObject::~GameObject() = default;

void GameObject::RefreshActiveInHierarchy() {
  const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (now == activeInHierarchy_) return;  // then everything below is right already
  activeInHierarchy_ = now;
  // Top down, because each child reads its parent's cached flag, which must be final by then.
  for (GameObject* c : children_) c->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  bool was = activeInHierarchy();
  activeSelf_ = on;
  RefreshActiveInHierarchy();
  bool now = activeInHierarchy();
  // Under an inactive parent both values are false, so the switch is only recorded and no callback
  // runs.
  if (inWorld_ && was != now && !IsDestroying()) PropagateActive(now);
}

void GameObject::PropagateActive(bool active) {
  // Copy: a callback may add components.
  std::vector<Component*> comps;
  for (auto& c : components_) comps.push_back(c.get());
  for (auto* c : comps) {
    if (c->IsDestroying()) continue;
    if (active) world_->ActivateComponent(c);
    else world_->DeactivateComponent(c);
    // A callback may have flipped our state again; stop if so.
    if (activeInHierarchy() != active) return;
  }
  // Copied because a callback may reparent children. One with its own switch off is inactive
  // either way, and one moved elsewhere fails the parent_ check.
  auto kids = children_;
  for (auto* ch : kids)
    if (ch->activeSelf_ && ch->parent_ == this) ch->PropagateActive(active);
}

void GameObject::SetParent(GameObject* np, bool stays) {
  if (np == parent_ || np == this) return;
  // A cycle would make every walk up the parent chain, such as Path, run forever.
  for (GameObject* g = np; g; g = g->parent_)
    if (g == this) {
      Log::Error("Cannot parent " + name_ + " under its own descendant");
      return;
    }
  // Read while the old parent is still linked, to be restored under the new one.
  Vec3 wp = transform_.position();
  Quat wr = transform_.rotation();
  Vec3 ws = transform_.lossyScale();
  bool wasActive = activeInHierarchy();
  if (parent_) {
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
  } else if (inWorld_) {
    world_->RemoveRoot(this);
  }
  parent_ = np;
  if (np) np->children_.push_back(this);
  else if (inWorld_) world_->AddRoot(this);
  transform_.Invalidate();
  RefreshActiveInHierarchy();
  if (stays) {
    transform_.SetPosition(wp);
    transform_.SetRotation(wr);
    Vec3 ps = np ? np->transform_.lossyScale() : Vec3(1);
    // A world scale of 3 under a parent scale of 2 gives a local scale of 1.5. An axis where the
    // parent scale is 0 cannot be divided, so it takes the world value.
    transform_.SetLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                  ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  bool nowActive = activeInHierarchy();
  if (inWorld_ && wasActive != nowActive && !IsDestroying()) PropagateActive(nowActive);
  NotifyParentChanged();
}

void GameObject::NotifyParentChanged() {
  for (auto& c : components_)
    if (!c->IsDestroying()) c->OnTransformParentChanged();
  for (GameObject* ch : children_) ch->NotifyParentChanged();
}

int GameObject::SiblingIndex() const {
  const auto& s = parent_ ? parent_->children_ : world_->Roots();
  auto it = std::find(s.begin(), s.end(), this);
  // An object absent from the list also gives 0, so 0 alone does not prove it is first.
  return it == s.end() ? 0 : int(it - s.begin());
}

void GameObject::SetSiblingIndex(int index) {
  auto& s = parent_ ? parent_->children_ : world_->roots_;
  auto it = std::find(s.begin(), s.end(), this);
  if (it == s.end()) return;
  s.erase(it);
  // Clamped after the erase, so the index counts the other siblings: among four objects, 3 or more
  // means last.
  index = std::clamp(index, 0, int(s.size()));
  s.insert(s.begin() + index, this);
}

// Takes one part at a time: "A/../B" goes to A, back here, then to B. Empty parts and "." are
// skipped, so an empty path returns this object, and ".." from a root returns null.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      continue;
    }
    const GameObject* next = nullptr;
    for (auto* c : cur->children_)
      if (c->name_ == part && !c->IsDestroying()) {
        next = c;
        break;
      }
    cur = next;
  }
  return const_cast<GameObject*>(cur);
}

GameObject* GameObject::FindDeepChild(std::string_view n) const {
  for (auto* c : children_) {
    if (c->name_ == n && !c->IsDestroying()) return c;
    if (auto* r = c->FindDeepChild(n)) return r;
  }
  return nullptr;
}

std::string GameObject::Path() const {
  std::string p = name_;
  for (const GameObject* g = parent_; g; g = g->parent_) p = g->name_ + "/" + p;
  return p;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.createComponent) {
    Log::Error("Type " + type.name + " cannot be created");
    return nullptr;
  }
  Component* c = type.createComponent();
  Attach(c);
  return c;
}

void GameObject::Attach(Component* c) {
  // The back pointer and ownership are set before the world is told, so its hook finds the
  // component already in place.
  c->gameObject_ = this;
  components_.emplace_back(c);
  world_->OnComponentAttached(c);
}

Component* GameObject::GetComponentExact(const TypeInfo& type) const {
  // Types are compared by address, which relies on a single TypeInfo object per type.
  for (auto& c : components_)
    if (!c->IsDestroying() && &c->GetTypeInfo() == &type) return c.get();
  return nullptr;
}
Component* GameObject::GetComponentByType(const TypeInfo& type) const {
  for (auto& c : components_)
    if (!c->IsDestroying() && c->GetTypeInfo().IsA(type)) return c.get();
  return nullptr;
}

}  // namespace eng
