#pragma once
// A customer being sick, once in its life: it stops everything, 1..2 s later stands still and
// retches for pukeDuration seconds; pukeDirtSpawnDuration into it a stain lands 2 m in front of
// it (a copy of dirtInteractableTemplate in the level, a plain floor object until the cleaning
// gives stains their component). Then it goes on to the checkout line. Started again after
// that, it ends at once.
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "game/characters/Behaviour.h"

namespace game {

class PukeBehaviour : public Behaviour {
  TYPE_INFO(PukeBehaviour, Behaviour)
 public:
  float pukeDuration = 1.5f;
  float pukeDirtSpawnDuration = 0.75f;
  float pukeDurationPassed = 0;
  int pukePossibility = 50;
  float pukeDelay = 1;
  std::string dirtInteractableTemplate;
  std::string retchSound;
  bool isPukeDirtSpawned = false;
  bool isPuked = false;
  bool needsToBeKilled = false;

  void Fields(eng::FieldVisitor& v) override;
  void OnStart(const BehaviourValue& value) override;
  void OnUpdate() override;

  // The stain it left (null before, or once it is cleaned away).
  eng::GameObject* Stain() const { return stain_.Get(); }

 private:
  eng::Routine Episode();
  void StopTheOthers();
  void SpawnStain();
  eng::Ref<eng::GameObject> stain_;
  const std::vector<std::string> keep_{"PukeBehaviour"};
};

}  // namespace game
