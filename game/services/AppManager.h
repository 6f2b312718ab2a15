#pragma once
#include "engine/core/Event.h"
#include "game/core/SingletonComponent.h"

namespace game {

// Outlives the change from the boot stage to the game: starts the review prompt, haptics and
// notifications, applies the ambient setting, then lets the boot stage continue.
class AppManager : public SingletonComponent<AppManager> {
  TYPE_INFO(AppManager, SingletonComponent<AppManager>)
 public:
  void Init() override;
  void Start() override;
  // The application going to the background (true) and coming back (false), passed on.
  void OnApplicationPause(bool paused) override { OnApplicationPauseListener()(paused); }
  // The running session's pause signal.
  static eng::Event<bool>& OnApplicationPauseListener();
};

}  // namespace game
