/*
 * Runs a tree of game objects: it owns them, activates and destroys their components, and steps
 * the frame. Objects live in objects_, while roots_, the child lists and live_ hold plain
 * pointers. A component comes in through OnComponentAttached or AttachTree, gets Awake and
 * OnEnable from ActivateComponent, waits in pendingStart_ for RunStarts, and is then updated by
 * Step from lists that RefreshUpdateLists remakes. Destruction marks first, then runs callbacks,
 * then parks the memory in the graveyards, which FlushDestroys empties after purging live_ and
 * pendingStart_.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {
namespace world_detail {
void NoWorld(const char* what) {
  std::fprintf(stderr, "Fatal: the session service %s was used with no world running\n", what);
  std::abort();
}
}  // namespace world_detail

namespace {
// Live worlds, oldest first: when the current one goes, the newest of the rest takes over.
std::vector<World*> g_live;

// Lifecycle callbacks running right now: a Destroy from inside one never frees memory that a
// caller further up the stack still uses, even outside a frame.
int g_callbackDepth = 0;

// Runs a lifecycle callback of a component of `owner`, with `owner` the current world for it.
template <class F>
void Guarded(World& owner, Component* c, const char* what, F&& f) {
  World::Scope scope(owner);
  ++g_callbackDepth;
  try {
    f();
  } catch (const std::exception& e) {
    // The exception stops here as a log line, so one failing component does not keep the others
    // from running.
    Log::Error(std::string(what) + " of " + c->TypeName() + " on " + c->gameObject()->Path() + " failed: " + e.what());
  }
  --g_callbackDepth;
}
}  // namespace

World::World() {
  g_live.push_back(this);
  current_ = this;
}

World::~World() {
  World* before = current_;
  current_ = this;  // teardown runs with this world's services
  quitting_ = true;  // nothing new is made on demand while everything goes
  // A copy, because DestroyNow erases from roots_ while this loop runs.
  auto roots = roots_;
  for (auto* r : roots) DestroyImmediate(r);
  // Detached trees (a scene that never finished loading) go too.
  std::vector<GameObject*> rest;
  // Collected first for the same reason: DestroyNow erases from objects_.
  for (auto& [k, v] : objects_)
    if (!v->parent_) rest.push_back(v.get());
  for (auto* r : rest) DestroyImmediate(r);
  graveyard_.clear();
  componentGraveyard_.clear();
  // Frees whatever the callbacks above created meanwhile and left in the map.
  objects_.clear();
  // Objects first (their OnDestroy may still use a service), then the services, newest first.
  services_.Clear();
  g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
  // If another world was current, it stays so; if this one was, the newest remaining world takes
  // over, or none.
  current_ = before != this ? before : (g_live.empty() ? nullptr : g_live.back());
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  auto up = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* go = up.get();
  objects_.emplace(go, std::move(up));
  // A child of a detached parent stays detached too, so its components wait for AttachTree.
  go->inWorld_ = parent ? parent->inWorld_ : true;
  if (parent) {
    go->parent_ = parent;
    parent->children_.push_back(go);
    go->RefreshActiveInHierarchy();
  } else {
    roots_.push_back(go);
  }
  return go;
}

// Without a parent the object is in neither roots_ nor a child list. Lookups and UnloadScene,
// which start from roots_, therefore do not see it until AttachTree.
GameObject* World::CreateDetached(std::string name, GameObject* parent) {
  auto up = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* go = up.get();
  objects_.emplace(go, std::move(up));
  go->inWorld_ = false;
  if (parent) {
    go->parent_ = parent;
    parent->children_.push_back(go);
    go->RefreshActiveInHierarchy();
  }
  return go;
}

// Works in two passes: the whole tree is flagged as in the world before the first Awake runs, so a
// component that an Awake adds elsewhere in the tree is activated by OnComponentAttached.
void World::AttachTree(GameObject* root) {
  if (root->inWorld_) return;
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->inWorld_ = true;
    order.push_back(g);
    // Pushed in reverse so children pop in sibling order: a root with children A and B, where A
    // has child A1, gives root, A, A1, B.
    for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
  }
  if (!root->parent_) roots_.push_back(root);
  for (auto* g : order) {
    // Tested here and not in the first pass, since an earlier Awake may have destroyed or
    // deactivated this object.
    if (g->IsDestroying() || !g->activeInHierarchy()) continue;
    // A copy, because an Awake that adds a component would invalidate iteration over components_.
    std::vector<Component*> comps;
    for (auto& c : g->components_) comps.push_back(c.get());
    for (auto* c : comps)
      if (!c->IsDestroying() && g->activeInHierarchy()) ActivateComponent(c);
  }
}

void World::OnComponentAttached(Component* c) {
  GameObject* g = c->gameObject_;
  if (g->inWorld_ && g->activeInHierarchy()) ActivateComponent(c);
}

// Awake runs once per component, even a disabled one; OnEnable runs again after each OnDisable.
// Both flags are set before their callback, so a nested call cannot run it twice.
void World::ActivateComponent(Component* c) {
  if (c->IsDestroying()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    live_.push_back(c);
    ++liveVersion_;
    liveDirty_ = true;
    Guarded(*this, c, "Awake", [&] { c->Awake(); });
    if (c->IsDestroying()) return;
  }
  // Tested after Awake, which may have disabled the component or its object.
  if (c->enabled_ && !c->enabledCalled_ && c->gameObject_->activeInHierarchy()) {
    c->enabledCalled_ = true;
    Guarded(*this, c, "OnEnable", [&] { c->OnEnable(); });
    // A component switched off and on again before its Start is queued twice; RunStarts skips the
    // second entry because started_ is set by then.
    if (!c->started_) pendingStart_.push_back(c);
  }
}

void World::DeactivateComponent(Component* c) {
  // Keeps the calls paired: no OnDisable without an OnEnable before it.
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  Guarded(*this, c, "OnDisable", [&] { c->OnDisable(); });
}

void World::MarkSubtreeDestroying(GameObject* go) {
  std::vector<GameObject*> stack{go};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->destroying_ = true;
    for (auto& c : g->components()) c->destroying_ = true;
    for (auto* ch : g->children()) stack.push_back(ch);
  }
}

// The whole subtree counts as destroying from here on, although callbacks and removal come later.
// Destroying it again, or one of its children, does nothing.
void World::Destroy(GameObject* go) {
  if (!go || go->IsDestroying()) return;
  MarkSubtreeDestroying(go);
  pendingDestroy_.push_back(go);
  // Inside a frame Step flushes at its end, and inside a callback the caller may still use the
  // object. Elsewhere nothing needs the wait, so it goes now.
  if (!inFrame_ && g_callbackDepth == 0) FlushDestroys();
}

void World::Destroy(Component* c) {
  if (!c || c->IsDestroying()) return;
  c->destroying_ = true;
  pendingComponentDestroy_.push_back(c);
  if (!inFrame_ && g_callbackDepth == 0) FlushDestroys();
}

void World::Destroy(GameObject* go, float delay) {
  if (!go) return;
  if (delay <= 0) {
    Destroy(go);
    return;
  }
  // The due time is in scaled game time: at a timeScale of 0.5, a delay of 2 seconds takes 4 real
  // seconds. The Ref lets the entry lapse if the object dies earlier.
  delayedDestroy_.push_back({clock_.time + delay, Ref<GameObject>(go)});
}

void World::DestroyImmediate(GameObject* go) {
  // Tests alive and not IsDestroying, so a tree already queued by Destroy can still be taken down
  // now. DestroyNow later skips its queued entry by the same test.
  if (!go || !go->Handle()->alive) return;
  MarkSubtreeDestroying(go);
  // Callbacks run and the tree leaves the world now; the memory goes at the end of the frame so
  // a caller further up the stack (an Awake destroying its own object) stays valid.
  DestroyNow(go);
}

void World::RemoveRoot(GameObject* go) { roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end()); }
void World::AddRoot(GameObject* go) { roots_.push_back(go); }

// Takes a tree out in passes: OnDisable for all of it, then OnDestroy, and only then is anything
// marked dead, so callbacks can still reach the rest of the tree. Parents come before their
// children in each pass.
void World::DestroyNow(GameObject* go) {
  if (!go || !go->Handle()->alive) return;
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{go};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    order.push_back(g);
    for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
  }
  for (auto* g : order)
    for (auto& c : g->components_) DeactivateComponent(c.get());
  for (auto* g : order)
    for (auto& c : g->components_)
      if (c->awoken_) Guarded(*this, c.get(), "OnDestroy", [&] { c->OnDestroy(); });
  for (auto* g : order) {
    for (auto& c : g->components_) c->MarkDead();
    g->MarkDead();
  }
  liveDirty_ = true;
  if (go->parent_) {
    auto& s = go->parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), go), s.end());
    go->parent_ = nullptr;
    go->RefreshActiveInHierarchy();
  } else {
    RemoveRoot(go);
  }
  for (auto* g : order) {
    auto it = objects_.find(g);
    if (it != objects_.end()) {
      // Moving the owner leaves the object at its address, so plain pointers to it stay readable
      // until the graveyard is emptied.
      graveyard_.push_back(std::move(it->second));
      objects_.erase(it);
    }
  }
}

void World::FlushDestroys() {
  // Delayed destroys that are due.
  for (auto& [t, ref] : delayedDestroy_)
    if (ref && t <= clock_.time) {
      Destroy(ref.Get());
      ref.Reset();
    }
  delayedDestroy_.erase(std::remove_if(delayedDestroy_.begin(), delayedDestroy_.end(),
                                       [](auto& e) { return !e.second; }),
                        delayedDestroy_.end());
  // Destroy callbacks may destroy more; loop until quiet.
  for (int guard = 0; guard < 16 && (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()); ++guard) {
    // Taken out of the member first, so that destroys requested by callbacks collect there for the
    // next round. After 16 rounds the remainder waits for the next flush.
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto* c : comps) {
      // The component may have died with its object since it was queued.
      if (!c->Handle()->alive) continue;
      GameObject* g = c->gameObject_;
      DeactivateComponent(c);
      if (c->awoken_) Guarded(*this, c, "OnDestroy", [&] { c->OnDestroy(); });
      c->MarkDead();
      liveDirty_ = true;
      auto& v = g->components_;
      for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == c) {
          componentGraveyard_.push_back(std::move(*it));
          v.erase(it);
          break;
        }
    }
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto* g : objs) DestroyNow(g);
  }
  // Must come before the graveyards are emptied: the tests read the handles of dead components,
  // whose memory is still held there.
  if (liveDirty_) {
    live_.erase(std::remove_if(live_.begin(), live_.end(), [](Component* c) { return !c->Handle()->alive; }), live_.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](Component* c) { return !c->Handle()->alive; }),
                        pendingStart_.end());
    SortIfNeeded();
    liveDirty_ = false;
  }
  graveyard_.clear();
  componentGraveyard_.clear();
}

// Sorts on each call, so callers check liveDirty_ first. Stable: components of equal order keep
// the order they awoke in, so a(0), b(-100), c(0) becomes b, a, c. The new version makes
// RefreshUpdateLists rebuild.
void World::SortIfNeeded() {
  std::stable_sort(live_.begin(), live_.end(),
                   [](Component* a, Component* b) { return a->ExecutionOrder() < b->ExecutionOrder(); });
  ++liveVersion_;
}

void World::RefreshUpdateLists() {
  if (!updateListsStale_ && updateListsVersion_ == liveVersion_) return;
  // Newcomers take their place by execution order from their first frame on.
  if (liveDirty_) SortIfNeeded();
  updaters_.clear();
  lateUpdaters_.clear();
  // Destroyed components can still be in live_ at this point; the update loops in Step skip them.
  for (Component* c : live_) {
    if (!c->noUpdate_) updaters_.push_back(c);
    if (!c->noLateUpdate_) lateUpdaters_.push_back(c);
  }
  updateListsVersion_ = liveVersion_;
  updateListsStale_ = false;
}

GameObject* World::Find(std::string_view path) const {
  size_t slash = path.find('/');
  // "A/B/C" splits into the root name "A" and the rest "B/C". Without a slash, first is the whole
  // path. Several roots may share a name, so a failed search below one goes on to the next.
  std::string_view first = path.substr(0, slash);
  for (auto* r : roots_)
    if (r->name_ == first && !r->IsDestroying() && r->inWorld_) {
      if (slash == std::string_view::npos) return r;
      if (auto* g = r->FindChild(path.substr(slash + 1))) return g;
    }
  // A path with a slash is matched from the roots only; a bare name is next looked for at any
  // depth.
  if (slash != std::string_view::npos) return nullptr;
  for (auto* r : roots_) {
    if (!r->inWorld_) continue;
    if (auto* g = r->FindDeepChild(path)) return g;
  }
  return nullptr;
}

// Walks depth first in hierarchy order, with roots and children pushed in reverse, and returns the
// first match.
Component* World::FindObjectOfType(const TypeInfo& type, bool includeInactive) const {
  std::vector<const GameObject*> stack;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    const GameObject* g = stack.back();
    stack.pop_back();
    if (!g->inWorld_ || g->IsDestroying()) continue;
    // Checking activeSelf_ is enough, because the children of an inactive object are never pushed.
    if (!includeInactive && !g->activeSelf_) continue;
    if (auto* c = g->GetComponentByType(type)) return c;
    for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

void World::DontDestroyOnLoad(GameObject* go) {
  while (go->parent_) go = go->parent_;
  // Persistence is recorded for the root alone, and IsPersistent climbs to the root to match, so
  // it covers the whole tree.
  if (!IsPersistent(go)) persistent_.push_back(go);
}
bool World::IsPersistent(const GameObject* go) const {
  while (go && go->parent_) go = go->parent_;
  return std::find(persistent_.begin(), persistent_.end(), go) != persistent_.end();
}
void World::UnloadScene() {
  // A copy, because DestroyImmediate erases from roots_.
  auto roots = roots_;
  for (auto* r : roots)
    if (!IsPersistent(r)) DestroyImmediate(r);
  persistent_.erase(std::remove_if(persistent_.begin(), persistent_.end(),
                                   [](GameObject* g) { return !g->Handle()->alive; }),
                    persistent_.end());
}

int World::AddSystem(Phase phase, SystemFn fn, int order) {
  auto& v = systems_[static_cast<int>(phase)];
  int id = nextSystemId_++;
  v.push_back({id, order, std::make_shared<SystemFn>(std::move(fn))});
  // Lower order runs first; equal orders run as they were added.
  std::stable_sort(v.begin(), v.end(), [](const System& a, const System& b) { return a.order < b.order; });
  return id;
}
void World::RemoveSystem(int id) {
  for (auto& v : systems_) v.erase(std::remove_if(v.begin(), v.end(), [id](auto& s) { return s.id == id; }), v.end());
}

void World::RunStarts() {
  if (pendingStart_.empty()) return;
  // Components enabled by a Start collect in the emptied member and wait for the next RunStarts,
  // which may be the one later in the same frame.
  auto pending = std::move(pendingStart_);
  pendingStart_.clear();
  for (auto* c : pending) {
    if (!c->Handle()->alive || c->started_) continue;
    if (!c->IsActiveAndEnabled()) {
      continue;  // OnEnable queues it again when it comes back
    }
    c->started_ = true;
    Guarded(*this, c, "Start", [&] { c->Start(); });
  }
}

void World::Step(float dt) {
  Scope scope(*this);
  inFrame_ = true;
  clock_.unscaledDeltaTime = dt;
  // With dt 0.02 and timeScale 0.5, game time moves on by 0.01 and unscaled time by 0.02.
  clock_.deltaTime = dt * clock_.timeScale;
  clock_.time += clock_.deltaTime;
  clock_.unscaledTime += dt;
  clock_.frameCount += 1;

  auto runPhase = [&](Phase p) {
    auto& v = systems_[static_cast<int>(p)];
    // Indexed, with the size read again each time, because a system may add another and reallocate
    // the vector.
    for (size_t i = 0; i < v.size(); ++i) {
      std::shared_ptr<SystemFn> fn = v[i].fn;  // a system may remove itself
      (*fn)();
    }
  };
  runPhase(Phase::Input);
  runPhase(Phase::EarlyUpdate);
  RunStarts();
  RefreshUpdateLists();
  for (Component* c : updaters_)  // components that come meanwhile wait for the next frame
    if (c->started_ && c->enabledCalled_ && !c->IsDestroying()) {
      Guarded(*this, c, "Update", [&] { c->Update(); });
      // Read after the call: a component that now has noUpdate_ set is left out when the lists are
      // next remade.
      updateListsStale_ = updateListsStale_ || c->noUpdate_;
    }
  runPhase(Phase::Update);
  runPhase(Phase::Tweens);
  runPhase(Phase::Physics);
  runPhase(Phase::Navigation);
  // Components enabled since the first RunStarts get their Start here, so they can have a
  // LateUpdate in this frame before their first Update in the next.
  RunStarts();
  RefreshUpdateLists();
  for (Component* c : lateUpdaters_)
    if (c->started_ && c->enabledCalled_ && !c->IsDestroying()) {
      Guarded(*this, c, "LateUpdate", [&] { c->LateUpdate(); });
      updateListsStale_ = updateListsStale_ || c->noLateUpdate_;
    }
  runPhase(Phase::PostLate);
  runPhase(Phase::Render);
  // inFrame_ is still true, so destroys requested from here on are queued and do not start a
  // nested flush.
  FlushDestroys();
  runPhase(Phase::EndOfFrame);
  if (liveDirty_) {
    SortIfNeeded();
    liveDirty_ = false;
  }
  inFrame_ = false;
}

void World::Quit() {
  Scope scope(*this);
  // Runs the callbacks at most once. The destructor sets quitting_ as well, so teardown does not
  // bring them on.
  if (quitting_) return;
  quitting_ = true;
  // A copy, as a callback may awaken components and grow live_. Disabled components are in it too
  // and get the call.
  auto live = live_;
  for (auto* c : live)
    if (c->Handle()->alive) Guarded(*this, c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
}

void World::Pause(bool paused) {
  Scope scope(*this);
  auto live = live_;
  for (auto* c : live)
    if (c->Handle()->alive) Guarded(*this, c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

// Goes through objects_ and not roots_, so inactive and detached objects are counted as well.
std::map<std::string, int> World::CountComponents() const {
  std::map<std::string, int> m;
  for (auto& [k, g] : objects_)
    for (auto& c : g->components_)
      if (!c->IsDestroying()) m[c->TypeName()]++;
  return m;
}

}  // namespace eng
