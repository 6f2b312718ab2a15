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
  // Rebuilds the game world from its stored description at the end of this frame: every
  // object of the level goes and comes back as the level file describes it (a new GameManager,
  // the start-up states walked again, the saved furniture regenerated); what outlives a level
  // change (the app services) stays. Every running tween stops first.
  static void ReloadScene();
  void Fields(eng::FieldVisitor& v) override { v("levels", levels); }
};

}  // namespace game
