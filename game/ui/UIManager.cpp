#include "game/ui/UIManager.h"

#include "game/core/GameManager.h"

namespace game {
REGISTER_COMPONENT(UIManager)

void UIManager::Initialize() {
  if (auto* gm = GameManager::Instance()) sub_ = gm->OnGameStateChanged.Subscribe([this] { OnStateChanged(); });
}

void UIManager::OnStateChanged() {
  auto* gm = GameManager::Instance();
  if (!gm) return;
  GameState s = gm->GetGameState();
  if (mainMenu) mainMenu->SetActive(s == GameState::Ready);
  if (gamePlay) gamePlay->SetActive(s == GameState::Gameplay);
  if (levelEnd) levelEnd->SetActive(s == GameState::Complete || s == GameState::Fail);
}

}  // namespace game
