/*
 * Settles which level the session plays: a LevelController already in the world wins, otherwise
 * one is spawned from the template list by DataManager's level index. Either way the controller is
 * stored in currentLevel before its own Initialize runs.
 */
#include "game/core/LevelManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/platform/SceneManager.h"
#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"
#include "game/core/Extensions.h"
#include "game/core/LevelController.h"

namespace game {
REGISTER_COMPONENT(LevelManager)

LevelManager* LevelManager::Initialize() {
  if (auto* lc = world().FindObjectOfType<LevelController>()) {
    currentLevel = eng::Ref<LevelController>(lc);
    lc->Initialize();
    // A normal start: news, not a warning.
    eng::Log::Info(LogColor("Level Initialized From Scene !", eng::Color(1, 0.92156863f, 0.015686275f)));
  } else if (!levels.empty()) {
    int n = int(levels.size());
    // Wraps the index into 0 .. n - 1, also from below: with 3 levels, 7 gives 1 and -1 gives (-1
    // + 3) % 3 = 2.
    int idx = ((DataManager::CurrentLevelIndex() % n) + n) % n;
    eng::GameObject* go = eng::data::Spawn(world(), levels[size_t(idx)]);
    LevelController* lc = go ? go->GetComponent<LevelController>() : nullptr;
    if (!lc) {
      eng::Log::Error("Level template " + levels[size_t(idx)] + " has no LevelController");
      return this;
    }
    currentLevel = eng::Ref<LevelController>(lc);
    lc->Initialize();
  } else {
    eng::Log::Error("Levels Missing !");
  }
  return this;
}

void LevelManager::ReloadScene() {
  eng::tween::Tweens::KillAll(false);
  eng::SceneManager::ReloadCurrent();
}

}  // namespace game
