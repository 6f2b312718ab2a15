#pragma once
// The activities of autonomous people. Each behaviour is a component on its own object below
// the character's BehaviourManager object, named after its class (that name is its ID). The
// manager starts and stops them; the one GlobalBehaviourManager updates every active behaviour
// once per frame.
#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/Single.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/PersistentEvent.h"
#include "engine/routine/Routine.h"
#include "game/core/SingletonComponent.h"

namespace eng::nav {
class NavMeshAgent;
}

namespace game {

class BehaviourManager;
class Character;
class AnimatorHandler;

// What a behaviour is started with: a target Transform*, a spot (a component pointer), a bool...
// Empty when nothing is given. Read it with BehaviourArg<T>(value).
using BehaviourValue = std::any;
template <class T>
T BehaviourArg(const BehaviourValue& v, T fallback = T{}) {
  if (const T* p = std::any_cast<T>(&v)) return *p;
  return fallback;
}

class Behaviour : public eng::Component {
  TYPE_INFO(Behaviour, eng::Component)
 public:
  bool IsAvailable = true;
  eng::Ref<BehaviourManager> manager;
  std::string ID;
  bool IsRepeatable = false;
  std::vector<eng::Ref<Behaviour>> dontStartIfTheseBehavioursAreActive;
  eng::PersistentEvent OnStarted;
  eng::PersistentEvent OnStoped;
  std::optional<float> LastFinishTime;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;

  virtual void Initialize(BehaviourManager* m);
  virtual void OnStart(const BehaviourValue& value);
  virtual void OnRepeat(const BehaviourValue& value) { (void)value; }
  virtual void OnUpdate() {}
  virtual void OnStop();
  virtual void StartSelf();
  virtual void KillSelf();
  void ChangeStatusOfAvailability(bool status) { IsAvailable = status; }
  const std::vector<eng::Ref<Behaviour>>& DontStartIfTheseBehavioursAreActive() const {
    return dontStartIfTheseBehavioursAreActive;
  }

 protected:
  // Shortcuts through the manager (null when it is missing).
  Character* OwnerCharacter() const;
  eng::nav::NavMeshAgent* Agent() const;
  AnimatorHandler* Animation() const;
};

class BehaviourManager : public eng::Component {
  TYPE_INFO(BehaviourManager, eng::Component)
 public:
  bool isWaitsGameStateToStart = true;
  eng::Ref<Character> character;
  std::vector<eng::Ref<Behaviour>> allBehaviours;
  std::vector<eng::Ref<Behaviour>> initialBehaviour;
  std::vector<eng::Ref<Behaviour>> activeBehaviours;
  bool initialBehavioursStarted = false;
  bool log = false;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  Character* GetCharacter() const { return character.Get(); }
  eng::nav::NavMeshAgent* CharacterAgent() const;
  AnimatorHandler* CharacterAnimatorHandler() const;
  std::vector<Behaviour*> ActiveBehaviours() const;
  bool IsInitialBehaviourStarted() const { return initialBehavioursStarted; }

  void StartABehaviour(Behaviour* behaviour) { StartABehaviour(behaviour, BehaviourValue{}); }
  void StartABehaviour(std::string_view behaviourID) { StartABehaviour(behaviourID, BehaviourValue{}); }
  void StartABehaviour(std::string_view behaviourID, const BehaviourValue& value);
  void StartABehaviour(Behaviour* behaviour, const BehaviourValue& value);
  void StopABehaviour(Behaviour* behaviour);
  void StopABehaviour(std::string_view behaviourID);
  void StopAllBehaviours();
  // Null: nothing is stopped; empty: everything; otherwise all but the named ones. Nothing can
  // be started from the stop handlers while this runs.
  void StopAllBehaviours(const std::vector<std::string>* doNotStopTheseBehaviours);
  Behaviour* GetABehaviour(std::string_view id);
  template <class T>
  T* Get() {
    return dynamic_cast<T*>(GetABehaviour(T::StaticType().name));
  }
  bool IsBehaviourActive(std::string_view behaviourID) const;
  bool IsBehaviourActive(const Behaviour* behaviour) const;
  void RefreshInitialBehaviours();

  // A behaviour added at run time, as a template would carry it: its own object named after its
  // class below the manager, initialised and listed with the others. An existing one of that
  // ID is returned instead.
  template <class T>
  T* AddBehaviour() {
    if (T* have = Get<T>()) return have;
    auto* b = NewBehaviourObject(T::StaticType().name)->template AddComponent<T>();
    Adopt(b);
    return b;
  }

 private:
  eng::GameObject* NewBehaviourObject(const std::string& name);
  void Adopt(Behaviour* b);
  void CollectBehaviours(bool includeInactive);
  eng::Routine WaitToStartInitialBehaviours();
};

class GlobalBehaviourManager : public eng::Component {
  TYPE_INFO(GlobalBehaviourManager, eng::Component)
 public:
  static GlobalBehaviourManager* Instance() { return SingleInstance<GlobalBehaviourManager>(); }
  std::vector<eng::Ref<BehaviourManager>> behaviourManagers;
  bool IsGameStarted() const { return true; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  // Updates after the other components, so a frame's movement and inputs are in.
  int ExecutionOrder() const override { return 50; }

  void AddABehaviourManager(BehaviourManager* m);
  void RemoveABehaviourManager(BehaviourManager* m);

 private:
  // The frame's copies of the lists it walks (a behaviour may start or stop others), kept so
  // the update allocates nothing.
  std::vector<eng::Ref<BehaviourManager>> managersNow_;
  std::vector<eng::Ref<Behaviour>> activeNow_;
};

}  // namespace game
