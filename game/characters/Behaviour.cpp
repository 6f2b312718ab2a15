/*
 * Runs the start, stop and per-frame update of a character's behaviours. A manager gathers the
 * behaviours on and below its object, and a start request passes through a row of checks before
 * OnStart runs and the behaviour joins the active list; stopping takes it off that list before
 * OnStop. An enabled manager registers with the single global manager and launches a routine that
 * starts its initial behaviours after a short wait. The global manager's Update then walks the
 * registered managers and calls OnUpdate on what is active. Callbacks may start, stop or destroy
 * others, so loops that call them walk copies and test each ref first.
 */
#include "game/characters/Behaviour.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/characters/Character.h"

namespace game {
REGISTER_COMPONENT(Behaviour)
REGISTER_COMPONENT(BehaviourManager)
REGISTER_COMPONENT(GlobalBehaviourManager)

// Designer events call these on other behaviours of the same character.
REGISTER_METHOD_VOID(Behaviour, StartSelf)
REGISTER_METHOD_VOID(Behaviour, KillSelf)
REGISTER_METHOD_ARG(Behaviour, ChangeStatusOfAvailability, bool)

namespace {
// Compares by pointer. A null item would match a ref that holds nothing, so callers rule out null
// first.
template <class T>
bool Contains(const std::vector<eng::Ref<T>>& list, const T* item) {
  return std::any_of(list.begin(), list.end(), [&](const eng::Ref<T>& r) { return r.Get() == item; });
}
}  // namespace

// ---- Behaviour ----

void Behaviour::Fields(eng::FieldVisitor& v) {
  // manager and LastFinishTime are not visited: Initialize and OnStop set them at run time.
  v("IsAvailable", IsAvailable)("ID", ID)("IsRepeatable", IsRepeatable)(
      "dontStartIfTheseBehavioursAreActive", dontStartIfTheseBehavioursAreActive)("OnStarted", OnStarted)(
      "OnStoped", OnStoped);
}

void Behaviour::Awake() {
  if (ID.empty()) ID = gameObject()->name();
}

void Behaviour::Initialize(BehaviourManager* m) { manager = m; }
void Behaviour::OnStart(const BehaviourValue&) { OnStarted.Invoke(); }
// The time is stored before the event fires, so its listeners already read the new LastFinishTime.
// An override that skips this base call loses both.
void Behaviour::OnStop() {
  LastFinishTime = eng::Time::time();
  OnStoped.Invoke();
}
// Takes the same checks as any other start. The value is empty, so BehaviourArg gives its
// fallback.
void Behaviour::StartSelf() {
  if (manager) manager->StartABehaviour(this, BehaviourValue{});
}
void Behaviour::KillSelf() {
  if (manager) manager->StopABehaviour(this);
}
Character* Behaviour::OwnerCharacter() const { return manager ? manager->GetCharacter() : nullptr; }
eng::nav::NavMeshAgent* Behaviour::Agent() const { return manager ? manager->CharacterAgent() : nullptr; }
AnimatorHandler* Behaviour::Animation() const { return manager ? manager->CharacterAnimatorHandler() : nullptr; }

// ---- BehaviourManager ----

void BehaviourManager::Fields(eng::FieldVisitor& v) {
  v("isWaitsGameStateToStart", isWaitsGameStateToStart)("character", character)("initialBehaviour",
                                                                                initialBehaviour)("log", log);
}

void BehaviourManager::CollectBehaviours(bool includeInactive) {
  allBehaviours.clear();
  for (Behaviour* b : gameObject()->GetComponentsInChildren<Behaviour>(includeInactive)) {
    // Behaviours can only be awake once their object has been active; their ID is their name.
    if (b->ID.empty()) b->ID = b->gameObject()->name();
    b->Initialize(this);
    allBehaviours.emplace_back(b);
  }
}

void BehaviourManager::Awake() {
  // Something already started from a list gathered earlier. Collecting again with false would drop
  // the inactive children GetABehaviour had included.
  if (!activeBehaviours.empty()) return;
  CollectBehaviours(false);
}

void BehaviourManager::OnEnable() {
  if (auto* g = GlobalBehaviourManager::Instance()) g->AddABehaviourManager(this);
  if (!initialBehavioursStarted) {
    // Ends a wait left from an earlier enable, so only one routine goes on to start the initial
    // behaviours.
    eng::Routines::StopAll(this);
    eng::StartRoutine(this, WaitToStartInitialBehaviours());
  }
}

void BehaviourManager::OnDisable() {
  if (auto* g = GlobalBehaviourManager::Instance()) g->RemoveABehaviourManager(this);
}
void BehaviourManager::OnDestroy() {
  if (auto* g = GlobalBehaviourManager::Instance()) g->RemoveABehaviourManager(this);
}

eng::Routine BehaviourManager::WaitToStartInitialBehaviours() {
  if (initialBehavioursStarted) co_return;
  while (!GlobalBehaviourManager::Instance()) co_await eng::AfterUpdates();
  // OnEnable could not register if the global manager did not exist yet. Registering twice is
  // harmless, as duplicates are ignored.
  GlobalBehaviourManager::Instance()->AddABehaviourManager(this);
  while (isWaitsGameStateToStart && !GlobalBehaviourManager::Instance()->IsGameStarted())
    co_await eng::AfterUpdates();
  // Spreads out managers enabled together: one may draw 0.5 s and another 1.5 s, putting their
  // first starts up to a second apart.
  co_await eng::WaitSeconds(eng::Random::Range(0.5f, 1.5f));
  RefreshInitialBehaviours();
}

// Passes true as the value, so BehaviourArg<bool> can tell an initial start from a plain one,
// which yields false. The flag stays false until the whole list has been tried, whether or not the
// checks let each one start.
void BehaviourManager::RefreshInitialBehaviours() {
  initialBehavioursStarted = false;
  auto initial = initialBehaviour;
  for (auto& b : initial)
    if (b) StartABehaviour(b.Get(), BehaviourValue{true});
  initialBehavioursStarted = true;
}

eng::nav::NavMeshAgent* BehaviourManager::CharacterAgent() const {
  return character ? character->Agent() : nullptr;
}
AnimatorHandler* BehaviourManager::CharacterAnimatorHandler() const {
  return character ? character->GetAnimatorHandler() : nullptr;
}
std::vector<Behaviour*> BehaviourManager::ActiveBehaviours() const {
  std::vector<Behaviour*> out;
  for (auto& b : activeBehaviours)
    if (b) out.push_back(b.Get());
  return out;
}

// The first match wins and an unknown ID is ignored. Unlike GetABehaviour, this does not fill an
// empty list.
void BehaviourManager::StartABehaviour(std::string_view behaviourID, const BehaviourValue& value) {
  for (auto& b : allBehaviours) {
    if (b && b->ID == behaviourID) {
      StartABehaviour(b.Get(), value);
      return;
    }
  }
}

void BehaviourManager::StartABehaviour(Behaviour* behaviour, const BehaviourValue& value) {
  if (!behaviour) return;
  if (!gameObject()->activeInHierarchy()) return;
  if (!behaviour->IsAvailable) return;
  const bool active = IsBehaviourActive(behaviour);
  if (active && !behaviour->IsRepeatable) return;
  if (isWaitsGameStateToStart && GlobalBehaviourManager::Instance() &&
      !GlobalBehaviourManager::Instance()->IsGameStarted())
    return;
  // The block works one way: if A lists B, an active B stops A from starting, but an active A does
  // not hold back B unless B lists A. It also applies to repeats.
  for (auto& other : behaviour->dontStartIfTheseBehavioursAreActive)
    if (other && IsBehaviourActive(other.Get())) return;
  // A repeat leaves the active list alone, so a behaviour has one entry however often it is
  // started.
  if (active) {
    behaviour->OnRepeat(value);
    return;
  }
  // Taken before OnStart, because the raw pointer cannot show afterwards whether the object
  // survived. Until OnStart returns, the behaviour counts as inactive.
  eng::Ref<Behaviour> keep(behaviour);
  behaviour->OnStart(value);
  // Its start may have destroyed the character; a dead behaviour is not listed.
  if (keep) activeBehaviours.push_back(keep);
}

void BehaviourManager::StopABehaviour(Behaviour* behaviour) {
  auto it = std::find_if(activeBehaviours.begin(), activeBehaviours.end(),
                         [&](const eng::Ref<Behaviour>& r) { return r.Get() == behaviour; });
  if (it == activeBehaviours.end() || !behaviour) return;
  // Erased before OnStop, so a KillSelf from a stop handler finds no entry and does not recurse,
  // and a start from there cannot upset the iterator.
  activeBehaviours.erase(it);
  behaviour->OnStop();
}

void BehaviourManager::StopABehaviour(std::string_view behaviourID) {
  if (Behaviour* b = GetABehaviour(behaviourID)) StopABehaviour(b);
}

// Availability is untouched here, so a stop handler may start another behaviour; it is stopped too
// if its turn in the copy is still to come.
void BehaviourManager::StopAllBehaviours() {
  auto copy = allBehaviours;
  for (auto& b : copy)
    if (b) b->KillSelf();
}

void BehaviourManager::StopAllBehaviours(const std::vector<std::string>* keep) {
  auto copy = allBehaviours;
  // Unavailable behaviours are turned away early in StartABehaviour, which holds until the last
  // loop switches them back on.
  for (auto& b : copy)
    if (b) b->ChangeStatusOfAvailability(false);
  if (keep) {
    for (auto& b : copy) {
      if (!b) continue;
      if (keep->empty() || std::find(keep->begin(), keep->end(), b->ID) == keep->end()) b->KillSelf();
    }
  }
  for (auto& b : copy)
    if (b) b->ChangeStatusOfAvailability(true);
}

Behaviour* BehaviourManager::GetABehaviour(std::string_view id) {
  // Lets a lookup work before Awake has filled the list, inactive children included.
  if (allBehaviours.empty()) CollectBehaviours(true);
  for (auto& b : allBehaviours)
    if (b && b->ID == id) return b.Get();
  return nullptr;
}

eng::GameObject* BehaviourManager::NewBehaviourObject(const std::string& name) {
  return world().CreateObject(name, gameObject());
}

void BehaviourManager::Adopt(Behaviour* b) {
  if (b->ID.empty()) b->ID = b->gameObject()->name();
  b->Initialize(this);
  // An empty list is filled from the children on first use; that takes this one in too.
  if (allBehaviours.empty()) CollectBehaviours(true);
  else if (!Contains(allBehaviours, b)) allBehaviours.emplace_back(b);
}

bool BehaviourManager::IsBehaviourActive(std::string_view behaviourID) const {
  return std::any_of(activeBehaviours.begin(), activeBehaviours.end(),
                     [&](const eng::Ref<Behaviour>& b) { return b && b->ID == behaviourID; });
}
bool BehaviourManager::IsBehaviourActive(const Behaviour* behaviour) const {
  return behaviour && Contains(activeBehaviours, behaviour);
}

// ---- GlobalBehaviourManager ----

void GlobalBehaviourManager::Awake() {
  if (!ClaimSingle(this)) world().Destroy(gameObject());
}

void GlobalBehaviourManager::OnDestroy() { ReleaseSingle(this); }

void GlobalBehaviourManager::AddABehaviourManager(BehaviourManager* m) {
  if (m && !Contains(behaviourManagers, m)) behaviourManagers.emplace_back(m);
}
void GlobalBehaviourManager::RemoveABehaviourManager(BehaviourManager* m) {
  // Also clears out refs whose manager is gone. OnDisable and OnDestroy may both call this; the
  // second call finds nothing to remove.
  std::erase_if(behaviourManagers, [&](const eng::Ref<BehaviourManager>& r) { return !r || r.Get() == m; });
}

void GlobalBehaviourManager::Update() {
  managersNow_.assign(behaviourManagers.begin(), behaviourManagers.end());
  try {
    for (auto& m : managersNow_) {
      if (!m) continue;
      // Copied when this manager's turn comes: a behaviour started during its walk first updates
      // next frame, while one stopped during it but still alive gets this frame's OnUpdate.
      activeNow_.assign(m->activeBehaviours.begin(), m->activeBehaviours.end());
      for (auto& b : activeNow_)
        if (b) b->OnUpdate();
    }
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Behaviour update failed: ") + e.what());
  }
  activeNow_.clear();  // the storage stays for the next frame
  managersNow_.clear();
}

}  // namespace game
