/*
 * Brings the level's managers up in a fixed order and moves the game through its states,
 * announcing each change through OnGameStateChanged. Init sets Loading and initializes the
 * sub-managers, then Start initializes the level manager and sets Ready. LevelStart takes Ready to
 * Gameplay, and LevelFinish takes Gameplay to Complete or Fail; called in another state, both log
 * an error and change nothing.
 */
#include "game/core/GameManager.h"

#include "engine/core/Log.h"
#include "game/core/CatalogRecords.h"
#include "game/core/DataManager.h"
#include "game/core/LevelManager.h"
#include "game/core/ObjectPoolingManager.h"
#include "game/player/CameraManager.h"
#include "game/player/DesktopMobileSwitchManager.h"
#include "game/player/Player.h"
#include "game/player/TouchManager.h"
#include "game/progression/ExpandsManager.h"
#include "game/progression/LevelExpManager.h"
#include "game/customers/CustomersManager.h"
#include "game/progression/DayTimeManager.h"
#include "game/services/AudioManager.h"
#include "game/services/Haptics.h"
#include "game/tutorial/TutorialManager.h"
#include "game/ui/UIManager.h"

namespace game {
REGISTER_COMPONENT(GameManager)

void GameManager::Fields(eng::FieldVisitor& v) {
  v("NormalMat", NormalMat)("LowPriceMat", LowPriceMat)("HighPriceMat", HighPriceMat)("NormalInside", NormalInside)(
      "LowPriceInside", LowPriceInside)("HighPriceInside", HighPriceInside)("player", player)(
      "additionalVirtualCamera", additionalVirtualCamera)("expandsManager", expandsManager)(
      "customersManager", customersManager)("tutorialManager", tutorialManager)("dayTimeManager", dayTimeManager)(
      "desktopMobileSwitchManager", desktopMobileSwitchManager);
}

bool GameManager::IsMobile() const { return desktopMobileSwitchManager && desktopMobileSwitchManager->isMobile; }

// The state is stored before the event fires, so a subscriber that asks for it gets the new one.
// The old value is not compared: setting the same state twice notifies twice.
void GameManager::SetGameState(GameState s) {
  gameState_ = s;
  OnGameStateChanged();
}

namespace {
// Held by the world and not by the manager, so KeepScreenOn can be static and answer without a
// GameManager.
struct ScreenState {
  bool keepOn = false;
};
}  // namespace

bool GameManager::KeepScreenOn() {
  eng::World* w = eng::World::Current();
  return w && w->Service<ScreenState>().keepOn;
}

void GameManager::Init() {
  SingletonComponent<GameManager>::Init();
  SetGameState(GameState::Loading);
  world().Service<ScreenState>().keepOn = true;
  Haptics::SetEnabled(DataManager::Vibration());
  // Subscribed after Loading was set above, so that change is not logged by this subscriber.
  stateLogger_ = OnGameStateChanged.Subscribe(
      [this] { eng::Log::Info(std::string("Game State is : ") + GameStateName(gameState_)); });
  if (expandsManager) expandsManager->Initialize();
  if (auto* pool = gameObject()->GetComponentInChildren<ObjectPoolingManager>(true))
    objectPoolingManager = eng::Ref<ObjectPoolingManager>(pool->Initialize());
  if (auto* cam = gameObject()->GetComponentInChildren<CameraManager>(true))
    cameraManager = eng::Ref<CameraManager>(cam->Initialize());
  touchManager = eng::Ref<TouchManager>(gameObject()->GetComponentInChildren<TouchManager>(true));
  if (auto* audio = gameObject()->GetComponentInChildren<AudioManager>(true))
    audioManager = eng::Ref<AudioManager>(audio->Initialize());
  levelExpManager = eng::Ref<LevelExpManager>(gameObject()->GetComponentInChildren<LevelExpManager>());
  if (auto* ui = UIManager::Instance()) ui->Initialize();
  if (desktopMobileSwitchManager) desktopMobileSwitchManager->Initialize();
}

void GameManager::Start() {
  // The level comes up before Ready is announced, so subscribers to Ready already find
  // levelManager set.
  if (auto* lm = gameObject()->GetComponentInChildren<LevelManager>(true))
    levelManager = eng::Ref<LevelManager>(lm->Initialize());
  SetGameState(GameState::Ready);
  // Ready has still been announced by now; its subscribers run before the change to Gameplay.
  if (GameSettingsData::Instance()->skipReadyState) LevelStart();
}

void GameManager::LevelStart() {
  if (gameState_ != GameState::Ready) {
    eng::Log::Error("Game State is not Ready");
    return;
  }
  SetGameState(GameState::Gameplay);
}

void GameManager::LevelFinish(bool isSuccess) {
  if (gameState_ != GameState::Gameplay) {
    eng::Log::Error("Game State is not Gameplay");
    return;
  }
  // The state changes before the index goes up, so subscribers to Complete still read the finished
  // level's index: finishing level 4 notifies them at 4 and then stores 5. A failed level keeps
  // its index.
  SetGameState(isSuccess ? GameState::Complete : GameState::Fail);
  if (isSuccess) DataManager::SetCurrentLevelIndex(DataManager::CurrentLevelIndex() + 1);
}

}  // namespace game
