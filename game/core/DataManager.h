#pragma once
#include <cstdint>

#include "engine/core/Event.h"

namespace game {

// The player's stored values. Nothing is cached: every get reads the preference store, every set
// writes through and then tells the listeners.
class DataManager {
 public:
  static float Currency();
  static void SetCurrency(float v);
  // The money in whole cents, and the one way to earn or spend it: every sum is made in cents
  // and stored once, so a thousand sales add up to exactly the sum of their amounts. The stored
  // value stays a float ("Currency"), which holds every cent exactly up to $131,072.
  static int64_t CurrencyCents();
  // Adds `cents` (negative: takes them); the money never goes below 0. Returns the cents that
  // were really added (a take larger than the money takes only what is there).
  static int64_t AddCurrencyCents(int64_t cents);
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
