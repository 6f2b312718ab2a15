#include "game/tutorial/TutorialManager.h"

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/customers/DoorInteractableObject.h"
#include "game/player/Player.h"

namespace game {
REGISTER_COMPONENT(TutorialManager)

void TutorialManager::Fields(eng::FieldVisitor& v) { v("skip", skip)("player", player); }

void TutorialManager::Awake() {
  if (!skip) return;
  isCompleted = true;
  DataManager::SetIsTutorialCompleted(true);
}

void TutorialManager::Start() { eng::StartRoutine(this, StartUp()); }

eng::Routine TutorialManager::StartUp() {
  if (!DataManager::IsTutorialCompleted()) co_return;  // the steps take it from here (to come)
  isCompleted = true;
  // The level and its doors are there from the first frame after the managers' start.
  LevelController* level = nullptr;
  while (!(level = LevelController::Current()) || !level->openDoorInteractable) co_await eng::NextFrame();
  Player* who = player.Get();
  if (!who && GameManager::HasInstance()) who = GameManager::Instance()->GetPlayer();
  // Does nothing while they are open: the opening switch is hidden then.
  level->openDoorInteractable->Interacted(who);
  gameObject()->SetActive(false);
}

}  // namespace game
