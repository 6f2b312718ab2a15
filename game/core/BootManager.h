#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Graphic.h"

namespace game {

// The loading bar of the boot stage, and what it shows instead when the shop cannot be loaded.
class UILoading : public eng::Component {
  TYPE_INFO(UILoading, eng::Component)
 public:
  eng::Ref<eng::GameObject> bar;  // the bar image: its fill follows the progress
  eng::Ref<eng::GameObject> barBack, hint;
  eng::Ref<eng::GameObject> problemPanel;  // inactive until there is a problem
  eng::Ref<eng::ui::Text> problemText;
  void SetProgress(float p);
  float Progress() const { return progress_; }
  // The bar and the hint give way to the problem panel with this text.
  void ShowProblem(const std::string& text);
  const std::string& Problem() const { return problem_; }
  // The panel's Quit button: ends the run.
  void Quit();
  void Fields(eng::FieldVisitor& v) override {
    v("bar", bar)("barBack", barBack)("hint", hint)("problemPanel", problemPanel)("problemText", problemText);
  }

 private:
  float progress_ = 0;
  std::string problem_;
};

// Loads "Game Scene" in the background while the bar fills, and switches once the bar is full
// and the app layer is ready. A level that cannot be loaded stops the bar and shows its problems
// on the loading screen.
class BootManager : public eng::Component {
  TYPE_INFO(BootManager, eng::Component)
 public:
  eng::Ref<UILoading> uiLoading;
  std::string sceneName = "Game Scene";
  // The app layer's go-ahead for this session (false at the start of every session).
  static bool AppReady();
  static void ContinueToGameScene();

  void Start() override;
  void Fields(eng::FieldVisitor& v) override { v("uiLoading", uiLoading)("sceneName", sceneName); }
  float DisplayedProgress() const { return displayed_; }

 private:
  eng::Routine LoadRoutine();
  float displayed_ = 0;
};

}  // namespace game
