/*
 * A character links an animator front end, a navigation agent, a health component and a behaviour
 * manager through references that may be empty, so its pointer getters can return null. The
 * handler and its change records point at each other: the handler lists the records, and a record
 * uses its back pointer to leave that list. The health component holds the number, while the
 * character reads it and is told when it runs out.
 */
#pragma once
// Every person in the world: customers, workers and the player's body.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

namespace eng {
class Animator;
namespace nav {
class NavMeshAgent;
}
}  // namespace eng

namespace game {

class BehaviourManager;
class CharacterHealthController;
class AnimatorHandler;

// The easing routine treats _integer as whole numbers and otherwise uses the float calls; booleans
// and triggers are written at once and do not reach it.
enum class AnimatorVariableTypes { _float = 0, _integer = 1, _boolean = 2, _trigger = 3 };

// One pending change of an animator parameter; float and int changes may ease over frames.
struct AnimatorVariableHandling {
  // A plain back pointer that does not own the handler; when null, Finished only clears isActive.
  AnimatorHandler* animatorHandler = nullptr;
  // True from Begin until Finished, and the signal by which a running ease learns that it was
  // replaced.
  bool isActive = false;
  std::string Key;
  int handlingNo = 0;
  AnimatorVariableTypes type = AnimatorVariableTypes::_float;
  void Finished();
};

// Sets the parameters of the character's animation controller, easing numbers when asked.
class AnimatorHandler : public eng::Component {
  TYPE_INFO(AnimatorHandler, eng::Component)
 public:
  eng::Ref<eng::Animator> animator;
  int lastHandlingNo = 0;
  // Shared pointers, because an easing routine goes on using its record after finishing has taken
  // it off this list.
  std::vector<std::shared_ptr<AnimatorVariableHandling>> currentHandlingAnimatorVariables;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;

  // smoothSpeed is a rate per second, not a duration: larger values arrive sooner, and 0 writes
  // the value immediately.
  void SetFloatVariable(const std::string& key, float value, float smoothSpeed = 0);
  void SetIntegerVariable(const std::string& key, int value, float smoothSpeed = 0);
  void SetBooleanVariable(const std::string& key, bool value);
  void SetTriggerVariable(const std::string& key);
  void AHandlingFinished(AnimatorVariableHandling* handling);
  eng::Animator* GetAnimator() const { return animator.Get(); }

 private:
  std::shared_ptr<AnimatorVariableHandling> Begin(const std::string& key, AnimatorVariableTypes type);
  eng::Routine Smooth(std::shared_ptr<AnimatorVariableHandling> h, float target, float smoothSpeed);
};

class Character : public eng::Component {
  TYPE_INFO(Character, eng::Component)
 public:
  std::string id;
  bool isPlayer = false;
  eng::Ref<AnimatorHandler> animatorHandler;
  eng::Ref<eng::nav::NavMeshAgent> agent;
  eng::Ref<CharacterHealthController> healthController;
  // Change it through SetIsCanMove, which also stops or releases the agent; writing the field
  // alone leaves the agent as it was.
  bool isCanMove = true;
  bool IsMoving = false;
  eng::Ref<BehaviourManager> behaviourManager;
  bool IsJoinedAnyCharacterLine = false;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;

  const std::string& ID() const { return id; }
  bool IsPlayer() const { return isPlayer; }
  AnimatorHandler* GetAnimatorHandler() const { return animatorHandler.Get(); }
  eng::nav::NavMeshAgent* Agent() const { return agent.Get(); }
  BehaviourManager* GetBehaviourManager() const { return behaviourManager.Get(); }
  bool IsAlive() const;
  float CurrentHealth() const;

  virtual bool IsCanMove() const { return isCanMove; }
  virtual void SetIsCanMove(bool value);
  virtual void Initialize(const std::string& newId);
  void Died();
};

class CharacterHealthController : public eng::Component {
  TYPE_INFO(CharacterHealthController, eng::Component)
 public:
  eng::Ref<Character> character;
  float maxHealth = 100;
  // Zero until Start copies maxHealth into it, so IsAlive is false before then.
  float currentHealth = 0;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Start() override { currentHealth = maxHealth; }
  void DecreaseHealth(float amount);
  // Leaves currentHealth alone, so a direct call runs the death steps without making IsAlive
  // false.
  void Die();
};

}  // namespace game
