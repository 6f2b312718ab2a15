/*
 * Runs the sick episode in two stages: the Episode routine waits, freezes the customer and sets
 * isPuked, and OnUpdate, idle until that flag is set, counts the retching time, drops the stain
 * and hands over to the checkout line. isPuked stays set afterwards, so a later start only ends
 * itself.
 */
#include "game/customers/PukeBehaviour.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "game/characters/Character.h"
#include "game/core/LevelController.h"
#include "game/interaction/InteractionSounds.h"

namespace game {
REGISTER_COMPONENT(PukeBehaviour)

void PukeBehaviour::Fields(eng::FieldVisitor& v) {
  Behaviour::Fields(v);
  v("pukeDuration", pukeDuration)("pukeDirtSpawnDuration", pukeDirtSpawnDuration)("pukePossibility", pukePossibility)(
      "pukeDelay", pukeDelay)("dirtInteractableTemplate", dirtInteractableTemplate)("retchSound", retchSound);
}

void PukeBehaviour::StopTheOthers() {
  if (manager) manager->StopAllBehaviours(&keep_);
}

void PukeBehaviour::OnStart(const BehaviourValue& value) {
  Behaviour::OnStart(value);
  needsToBeKilled = false;
  // The end is left to the next OnUpdate, through needsToBeKilled.
  if (isPuked) {
    needsToBeKilled = true;
    return;
  }
  StopTheOthers();
  eng::StartRoutine(this, Episode());
}

eng::Routine PukeBehaviour::Episode() {
  co_await eng::WaitSeconds(eng::Random::Range(1.f, 2.f));
  // Ended meanwhile (the customer was sent away): nothing to be sick about any more.
  if (!manager || !manager->IsBehaviourActive(this)) co_return;
  if (Character* c = OwnerCharacter()) c->SetIsCanMove(false);
  // Stopped a second time because other behaviours may have started during the wait.
  StopTheOthers();
  pukeDurationPassed = 0;
  if (auto* h = Animation()) h->SetTriggerVariable("Puke");
  isPuked = true;
}

void PukeBehaviour::SpawnStain() {
  // Set before the early returns, so the stain is tried once even when there is no character or
  // template.
  isPukeDirtSpawned = true;
  Character* c = OwnerCharacter();
  if (!c) return;
  if (!retchSound.empty()) sounds::PlayAt(retchSound.c_str(), c->transform()->position());
  if (dirtInteractableTemplate.empty()) return;
  AnimatorHandler* model = c->GetAnimatorHandler();
  // The model, when there is one, gives the place and facing; the stain's rotation still comes
  // from the character.
  eng::Transform* body = model ? model->transform() : c->transform();
  eng::data::SpawnOptions o;
  LevelController* level = LevelController::Current();
  o.parent = level ? level->gameObject() : nullptr;
  o.position = body->position() + 2.f * body->forward();
  o.rotation = c->transform()->rotation();
  stain_ = eng::data::Spawn(world(), dirtInteractableTemplate, o);
}

void PukeBehaviour::OnUpdate() {
  if (needsToBeKilled) {
    KillSelf();
    return;
  }
  if (!isPuked) return;
  if (pukeDurationPassed < pukeDuration) {
    pukeDurationPassed += eng::Time::deltaTime();
    // With the defaults the stain lands on the first frame at or past 0.75 s of the 1.5 s.
    if (!isPukeDirtSpawned && pukeDurationPassed >= pukeDirtSpawnDuration) SpawnStain();
    return;
  }
  if (Character* c = OwnerCharacter()) c->SetIsCanMove(true);
  if (manager) manager->StartABehaviour("InteractWithCashierLineBehaviour");
  KillSelf();
}

}  // namespace game
