#pragma once
#include "engine/core/Event.h"

namespace game {

// The player's stored values. Nothing is cached: every get reads the preference store, every set
// writes through and then tells the listeners.
class DataManager {
 public:
  static float Currency();
  static void SetCurrency(float v);
  static int EnergyCurrency();
  static void SetEnergyCurrency(int v);
  static int CurrentLevelIndex();
  static void SetCurrentLevelIndex(int v);
  static float CurrentLevelExp();
  static void SetCurrentLevelExp(float v);
  static int PassedDaysCount();
  static void SetPassedDaysCount(int v);
  static bool IsTutorialCompleted();
  static void SetIsTutorialCompleted(bool v);
  static bool IsTutorial();
  static void SetIsTutorial(bool v);
  // Music and sound effects share one stored setting ("Sound").
  static bool Sound();
  static void SetSound(bool v);
  static bool Music();
  static void SetMusic(bool v);
  static bool Vibration();
  static void SetVibration(bool v);

  // The value-change events of the running session (listeners end with it).
  static eng::Event<float>& OnCurrencyUpdated();
  static eng::Event<int>& OnEnergyCurrencyUpdated();
  static eng::Event<float>& OnCurrentLevelExpUpdated();
  static eng::Event<bool>& OnSoundStateChanged();
};

}  // namespace game
