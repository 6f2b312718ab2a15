#pragma once
#include "game/core/SingletonComponent.h"

namespace game {

// Outlives the change from the boot stage to the game: starts the review prompt, haptics and
// notifications, applies the ambient setting, then lets the boot stage continue.
class AppManager : public SingletonComponent<AppManager> {
  TYPE_INFO(AppManager, SingletonComponent<AppManager>)
 public:
  void Init() override;
  void Start() override;
};

}  // namespace game
