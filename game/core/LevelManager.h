#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class LevelController;

// Finds the level in the loaded world, or makes one from the level templates.
class LevelManager : public eng::Component {
  TYPE_INFO(LevelManager, eng::Component)
 public:
  eng::Ref<LevelController> currentLevel;
  std::vector<std::string> levels;  // level templates

  LevelManager* Initialize();
  // Rebuilds the game world from its stored description (all tweens stop first).
  static void ReloadScene();
  void Fields(eng::FieldVisitor& v) override { v("levels", levels); }

  // Set by the platform: how to reload the current world.
  static inline std::function<void()> reloadHook;
};

}  // namespace game
