#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

namespace game {

// The loading bar of the boot stage.
class UILoading : public eng::Component {
  TYPE_INFO(UILoading, eng::Component)
 public:
  eng::Ref<eng::GameObject> bar;  // the bar image: its fill follows the progress
  void SetProgress(float p);
  float Progress() const { return progress_; }
  void Fields(eng::FieldVisitor& v) override { v("bar", bar); }

 private:
  float progress_ = 0;
};

// Loads "Game Scene" in the background while the bar fills, and switches once the bar is full
// and the app layer is ready.
class BootManager : public eng::Component {
  TYPE_INFO(BootManager, eng::Component)
 public:
  eng::Ref<UILoading> uiLoading;
  std::string sceneName = "Game Scene";
  static inline bool appReady = false;
  static void ContinueToGameScene() { appReady = true; }

  void Start() override;
  void Fields(eng::FieldVisitor& v) override { v("uiLoading", uiLoading)("sceneName", sceneName); }
  float DisplayedProgress() const { return displayed_; }

 private:
  eng::Routine LoadRoutine();
  float displayed_ = 0;
};

}  // namespace game
