/*
 * Runs a person's animator parameters, movement permission, health and death. The handler keeps
 * one list of records for parameter changes, and a new change for a key finishes the earlier ones,
 * so an ease still running cannot write over the new value. Damage lowers the health component's
 * number, and at zero the character stops its behaviours and fires a trigger through the handler.
 * Awake fills the references between these parts that are still empty, and what stays empty is
 * skipped or read as zero.
 */
#include "game/characters/Character.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/characters/Behaviour.h"

namespace game {
REGISTER_COMPONENT(AnimatorHandler)
REGISTER_COMPONENT(Character)
REGISTER_COMPONENT(CharacterHealthController)

// ---- AnimatorHandler ----

void AnimatorVariableHandling::Finished() {
  // Cleared before the handler is told, because the erase there may drop the last shared pointer
  // to this record. Nothing may touch the record after that call.
  isActive = false;
  if (animatorHandler) animatorHandler->AHandlingFinished(this);
}

void AnimatorHandler::Fields(eng::FieldVisitor& v) { v("animator", animator); }

void AnimatorHandler::Awake() {
  if (!animator) animator = gameObject()->GetComponentInChildren<eng::Animator>(true);
}

std::shared_ptr<AnimatorVariableHandling> AnimatorHandler::Begin(const std::string& key, AnimatorVariableTypes type) {
  // A running change of the same parameter ends here (finishing takes it off the list).
  auto& list = currentHandlingAnimatorVariables;
  for (size_t i = 0; i < list.size();) {
    if (list[i]->Key != key) {
      ++i;
      continue;
    }
    // This copy keeps the record alive while Finished erases the list's own pointer. The index
    // stays put after a removal, since the next record has moved into this slot.
    std::shared_ptr<AnimatorVariableHandling> ending = list[i];
    ending->Finished();
    if (i < list.size() && list[i] == ending) ++i;  // it stayed listed
  }
  auto h = eng::pool::MakeShared<AnimatorVariableHandling>();
  h->animatorHandler = this;
  h->handlingNo = lastHandlingNo;
  h->Key = key;
  h->type = type;
  h->isActive = true;
  currentHandlingAnimatorVariables.push_back(h);
  return h;
}

void AnimatorHandler::AHandlingFinished(AnimatorVariableHandling* handling) {
  // Matches by address, not by key, so ending an old record cannot remove a newer one for the same
  // parameter.
  std::erase_if(currentHandlingAnimatorVariables,
                [&](const std::shared_ptr<AnimatorVariableHandling>& h) { return h.get() == handling; });
}

void AnimatorHandler::SetFloatVariable(const std::string& key, float value, float smoothSpeed) {
  auto h = Begin(key, AnimatorVariableTypes::_float);
  if (smoothSpeed == 0) {
    if (animator) animator->SetFloat(key, value);
    return;
  }
  eng::StartRoutine(this, Smooth(h, value, smoothSpeed));
}

void AnimatorHandler::SetIntegerVariable(const std::string& key, int value, float smoothSpeed) {
  auto h = Begin(key, AnimatorVariableTypes::_integer);
  if (smoothSpeed == 0) {
    if (animator) animator->SetInteger(key, value);
    return;
  }
  eng::StartRoutine(this, Smooth(h, static_cast<float>(value), smoothSpeed));
}

void AnimatorHandler::SetBooleanVariable(const std::string& key, bool value) {
  // Called for its effect on earlier changes of the key; the returned record is not needed because
  // the value is written at once.
  Begin(key, AnimatorVariableTypes::_boolean);
  if (animator) animator->SetBool(key, value);
}

void AnimatorHandler::SetTriggerVariable(const std::string& key) {
  Begin(key, AnimatorVariableTypes::_trigger);
  if (animator) animator->SetTrigger(key);
}

eng::Routine AnimatorHandler::Smooth(std::shared_ptr<AnimatorVariableHandling> h, float target, float smoothSpeed) {
  const bool isInt = h->type == AnimatorVariableTypes::_integer;
  float c = 0;
  if (animator) c = isInt ? static_cast<float>(animator->GetInteger(h->Key)) : animator->GetFloat(h->Key);
  for (;;) {
    // Tested first after every resume, so an ease that was replaced leaves without another write.
    if (!h->isActive) co_return;
    if (std::fabs(c - target) <= 0.01f) {
      if (animator) {
        if (isInt) animator->SetInteger(h->Key, static_cast<int>(std::ceil(target)));
        else animator->SetFloat(h->Key, target);
      }
      h->Finished();
      co_return;
    }
    // The clamp limits a long frame to landing on the target; a factor above 1 would overshoot it.
    c = c + (target - c) * std::clamp(smoothSpeed * eng::Time::deltaTime(), 0.f, 1.f);
    if (animator) {
      // The fraction lives on in c, not in the animator. Halving the gap from 0 to 3 gives 1.5,
      // 2.25, 2.625 and writes 1, 2, 2; reading the floored value back each frame could stall the
      // ease.
      if (isInt) animator->SetInteger(h->Key, static_cast<int>(std::floor(c)));
      else animator->SetFloat(h->Key, c);
    }
    co_await eng::AfterUpdates();
  }
}

// ---- Character ----

void Character::Fields(eng::FieldVisitor& v) {
  v("id", id)("isPlayer", isPlayer)("isCanMove", isCanMove);
}

void Character::Awake() {
  if (!animatorHandler) animatorHandler = gameObject()->GetComponentInChildren<AnimatorHandler>(false);
  if (!agent) agent = gameObject()->GetComponent<eng::nav::NavMeshAgent>();
  if (!healthController) healthController = gameObject()->GetComponent<CharacterHealthController>();
  if (!behaviourManager) behaviourManager = gameObject()->GetComponentInChildren<BehaviourManager>(true);
  if (behaviourManager && !behaviourManager->character) behaviourManager->character = this;
  if (isPlayer) Initialize("");
}

void Character::Initialize(const std::string& newId) {
  if (!newId.empty()) id = newId;
}

void Character::SetIsCanMove(bool value) {
  isCanMove = value;
  if (auto* a = agent.Get()) {
    if (!value) {
      a->isStopped = true;
      // Dropping the path as well means that allowing movement again only lifts the stop; the
      // agent then needs a new destination.
      a->ResetPath();
    } else {
      a->isStopped = false;
    }
  }
}

bool Character::IsAlive() const { return CurrentHealth() > 0; }
// Without a health component the value is 0, so such a character counts as not alive.
float Character::CurrentHealth() const { return healthController ? healthController->currentHealth : 0.f; }

void Character::Died() {
  if (auto* bm = behaviourManager.Get()) {
    // Behaviours are stopped while their object is still active, before it is switched off.
    bm->StopAllBehaviours();
    bm->gameObject()->SetActive(false);
  }
  if (auto* ah = animatorHandler.Get()) ah->SetTriggerVariable("Die");
}

// ---- CharacterHealthController ----

void CharacterHealthController::Fields(eng::FieldVisitor& v) { v("maxHealth", maxHealth); }

void CharacterHealthController::Awake() {
  if (!character) character = gameObject()->GetComponent<Character>();
}

void CharacterHealthController::DecreaseHealth(float amount) {
  currentHealth -= amount;
  // Exactly zero is death too, in step with IsAlive. Health is not floored: 10 less 25 leaves -15.
  if (currentHealth <= 0) Die();
}

void CharacterHealthController::Die() {
  if (character) character->Died();
}

}  // namespace game
