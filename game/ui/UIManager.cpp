/*
 * Switches three panels on or off each time the game state changes. Initialize must run first,
 * with a GameManager present, because it makes the subscription; it does not apply the current
 * state, so the panels stay as they were until the first change.
 */
#include "game/ui/UIManager.h"

#include "game/core/GameManager.h"
#include "game/laptop/LaptopUIManager.h"
#include "game/store/ProductsPackUIManager.h"

namespace game {
REGISTER_COMPONENT(UIManager)

void UIManager::Fields(eng::FieldVisitor& v) {
  v("mainMenu", mainMenu)("gamePlay", gamePlay)("levelEnd", levelEnd)("LaptopUIManager", LaptopUIManager)(
      "ProductsPackUIManager", ProductsPackUIManager)("MessageBubbleInfoLabelsScrollViewObject",
                                                       MessageBubbleInfoLabelsScrollViewObject);
}

void UIManager::Initialize() {
  if (auto* gm = GameManager::Instance()) sub_ = gm->OnGameStateChanged.Subscribe([this] { OnStateChanged(); });
}

void UIManager::OnStateChanged() {
  auto* gm = GameManager::Instance();
  if (!gm) return;
  GameState s = gm->GetGameState();
  if (mainMenu) mainMenu->SetActive(s == GameState::Ready);
  if (gamePlay) gamePlay->SetActive(s == GameState::Gameplay);
  // Both endings share this panel; in a state not named here all three are off.
  if (levelEnd) levelEnd->SetActive(s == GameState::Complete || s == GameState::Fail);
}

}  // namespace game
