#pragma once
#include "engine/core/Event.h"
#include "game/core/GameState.h"
#include "game/core/SingletonComponent.h"

namespace game {

class LevelManager;
class ObjectPoolingManager;
class CameraManager;
class TouchManager;
class AudioManager;
class LevelExpManager;
class Player;
class ExpandsManager;
class CustomersManager;
class TutorialManager;
class DayTimeManager;
class DesktopMobileSwitchManager;

// The root manager of the main level: starts its sub-managers in a fixed order, brings the level
// up on its first frame and owns the game state.
class GameManager : public SingletonComponent<GameManager> {
  TYPE_INFO(GameManager, SingletonComponent<GameManager>)
 public:
  // Price-tag looks for a normal, too low or too high price.
  eng::Color NormalMat{0.93f, 0.93f, 0.9f}, LowPriceMat{0.55f, 0.85f, 0.45f}, HighPriceMat{0.95f, 0.45f, 0.4f};
  eng::Color NormalInside{1, 1, 1}, LowPriceInside{0.8f, 1, 0.75f}, HighPriceInside{1, 0.8f, 0.78f};

  eng::Event<> OnGameStateChanged;

  GameState GetGameState() const { return gameState_; }
  void SetGameState(GameState s);

  eng::Ref<TouchManager> touchManager;
  eng::Ref<AudioManager> audioManager;
  eng::Ref<LevelManager> levelManager;
  eng::Ref<CameraManager> cameraManager;
  eng::Ref<ObjectPoolingManager> objectPoolingManager;
  eng::Ref<LevelExpManager> levelExpManager;

  eng::Ref<Player> player;
  eng::Ref<eng::GameObject> additionalVirtualCamera;
  eng::Ref<ExpandsManager> expandsManager;
  eng::Ref<CustomersManager> customersManager;
  eng::Ref<TutorialManager> tutorialManager;
  eng::Ref<DayTimeManager> dayTimeManager;
  eng::Ref<DesktopMobileSwitchManager> desktopMobileSwitchManager;

  Player* GetPlayer() const { return player.Get(); }
  eng::GameObject* AdditionalVirtualCamera() const { return additionalVirtualCamera.Get(); }
  ExpandsManager* GetExpandsManager() const { return expandsManager.Get(); }
  CustomersManager* GetCustomersManager() const { return customersManager.Get(); }
  TutorialManager* GetTutorialManager() const { return tutorialManager.Get(); }
  DayTimeManager* GetDayTimeManager() const { return dayTimeManager.Get(); }
  bool IsMobile() const;

  void Init() override;
  void Start() override;
  void LevelStart();
  void LevelFinish(bool isSuccess);
  void Fields(eng::FieldVisitor& v) override;
  int ExecutionOrder() const override { return -1000; }

  // The screen is kept awake while the game runs (read by the platform).
  static bool KeepScreenOn();

 private:
  GameState gameState_ = GameState::Loading;
  eng::Event<>::Subscription stateLogger_;
};

}  // namespace game
