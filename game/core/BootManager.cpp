/*
 * Loads the next scene in the background while a smoothed bar follows the progress. LoadRoutine
 * holds the scene back until the shown value is nearly full and ContinueToGameScene has been
 * called; a load error ends the routine and goes to the loading screen instead.
 */
#include "game/core/BootManager.h"

#include <algorithm>

#include "engine/core/PersistentEvent.h"
#include "engine/core/Time.h"
#include "engine/platform/App.h"
#include "engine/core/World.h"
#include "engine/platform/SceneManager.h"
#include "engine/ui/Graphic.h"

namespace game {
REGISTER_COMPONENT(UILoading)
REGISTER_COMPONENT(BootManager)
REGISTER_METHOD_VOID(UILoading, Quit)

void UILoading::ShowProblem(const std::string& text) {
  problem_ = text;
  if (barBack) barBack->SetActive(false);
  if (hint) hint->SetActive(false);
  if (problemText) problemText->text = text;
  if (problemPanel) problemPanel->SetActive(true);
}

void UILoading::Quit() { eng::App::RequestQuit(); }

namespace {
struct BootState {
  bool appReady = false;
};
}  // namespace

bool BootManager::AppReady() {
  eng::World* w = eng::World::Current();
  return w && w->Service<BootState>().appReady;
}
void BootManager::ContinueToGameScene() { eng::Service<BootState>().appReady = true; }

void UILoading::SetProgress(float p) {
  progress_ = p;
  if (!bar) return;
  if (auto* img = bar->GetComponent<eng::ui::Image>()) {
    img->fillAmount = p;
    return;
  }
  // A bar without an image grows from its left edge.
  eng::Vec3 sc = bar->transform()->localScale();
  bar->transform()->SetLocalScale({p, sc.y, sc.z});
}

void BootManager::Start() { eng::StartRoutine(this, LoadRoutine()); }

eng::Routine BootManager::LoadRoutine() {
  auto op = eng::SceneManager::LoadSceneAsync(sceneName);
  // Without this the scene could take over before the bar is full or the go-ahead is given.
  op->allowSceneActivation = false;
  displayed_ = 0;
  for (;;) {
    if (!op->error.empty()) {
      if (uiLoading) uiLoading->ShowProblem(op->error);
      co_return;
    }
    // The smoothing closes only part of the gap in a short frame, so the test is for 0.99, not
    // exactly 1.
    if (displayed_ >= 0.99f && AppReady()) {
      co_await eng::WaitSeconds(0.2f);
      op->allowSceneActivation = true;
      co_return;
    }
    // The added 0.1 lets a reported 0.9 already aim at a full bar. At 0.02 s a frame the bar
    // covers a tenth of the gap, so from 0 it moves to 0.1, then 0.19.
    float target = std::clamp(op->progress + 0.1f, 0.f, 1.f);
    displayed_ = displayed_ + (target - displayed_) * std::clamp(eng::Time::deltaTime() * 5.f, 0.f, 1.f);
    if (uiLoading) uiLoading->SetProgress(displayed_);
    co_await eng::NextFrame();
  }
}

}  // namespace game
