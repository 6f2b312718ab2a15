/*
 * Reads and writes the player's values in the preference store under fixed string keys, each
 * getter supplying the default for a key not yet stored. Setters for money, energy, experience and
 * sound store first and then raise an event, so a listener that reads the value back gets the new
 * one. Cent arithmetic sits on top of the float currency and goes through the same setter.
 */
#include "game/core/DataManager.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/data/PrefStore.h"
#include "game/core/Money.h"

namespace game {
using eng::data::Prefs;

namespace {
struct DataEvents {
  eng::Event<float> currency;
  eng::Event<int> energyCurrency;
  eng::Event<float> levelExp;
  eng::Event<bool> sound;
};
DataEvents& Events() { return eng::Service<DataEvents>(); }
}  // namespace

eng::Event<float>& DataManager::OnCurrencyUpdated() { return Events().currency; }
eng::Event<int>& DataManager::OnEnergyCurrencyUpdated() { return Events().energyCurrency; }
eng::Event<float>& DataManager::OnCurrentLevelExpUpdated() { return Events().levelExp; }
eng::Event<bool>& DataManager::OnSoundStateChanged() { return Events().sound; }

// A player with no stored money starts with 500.
float DataManager::Currency() { return Prefs().GetFloat("Currency", 500.f); }
void DataManager::SetCurrency(float v) {
  Prefs().SetFloat("Currency", v);
  OnCurrencyUpdated()(v);
}
int64_t DataManager::CurrencyCents() { return money::ToCents(Currency()); }
int64_t DataManager::AddCurrencyCents(int64_t cents) {
  const int64_t before = CurrencyCents();
  // The clamp limits a take to what is there: with 300 cents, adding -500 leaves 0 and returns
  // -300, so callers must use the result, not the amount they asked for.
  const int64_t after = std::max<int64_t>(0, before + cents);
  // Raises the currency event even when the sum did not change.
  SetCurrency(money::FromCents(after));
  return after - before;
}
int DataManager::EnergyCurrency() { return Prefs().GetInt("EnergyCurrency", 0); }
void DataManager::SetEnergyCurrency(int v) {
  Prefs().SetInt("EnergyCurrency", v);
  OnEnergyCurrencyUpdated()(v);
}
int DataManager::CurrentLevelIndex() { return Prefs().GetInt("CurrentLevelIndex", 0); }
// No event here: code showing the level index has to read it again.
void DataManager::SetCurrentLevelIndex(int v) { Prefs().SetInt("CurrentLevelIndex", v); }
float DataManager::CurrentLevelExp() { return Prefs().GetFloat("LevelExp", 0.f); }
void DataManager::SetCurrentLevelExp(float v) {
  Prefs().SetFloat("LevelExp", v);
  OnCurrentLevelExpUpdated()(v);
}
int DataManager::PassedDaysCount() { return Prefs().GetInt("PassedDaysCount", 0); }
void DataManager::SetPassedDaysCount(int v) { Prefs().SetInt("PassedDaysCount", v); }
bool DataManager::IsTutorialCompleted() { return Prefs().GetFlag("IsTutorialCompleted", false); }
void DataManager::SetIsTutorialCompleted(bool v) { Prefs().SetFlag("IsTutorialCompleted", v); }
// A separate key from IsTutorialCompleted, with the opposite default; setting one leaves the other
// unchanged.
bool DataManager::IsTutorial() { return Prefs().GetFlag("Tutorial", true); }
void DataManager::SetIsTutorial(bool v) { Prefs().SetFlag("Tutorial", v); }
bool DataManager::Sound() { return Prefs().GetFlag("Sound", true); }
void DataManager::SetSound(bool v) {
  Prefs().SetFlag("Sound", v);
  OnSoundStateChanged()(v);
}
bool DataManager::Music() { return Prefs().GetFlag("Sound", true); }
void DataManager::SetMusic(bool v) {
  // The key is shared, so SetMusic(false) also makes Sound() false, and sound listeners are told.
  Prefs().SetFlag("Sound", v);
  OnSoundStateChanged()(v);
}
bool DataManager::Vibration() { return Prefs().GetFlag("Vibration", true); }
void DataManager::SetVibration(bool v) { Prefs().SetFlag("Vibration", v); }

}  // namespace game
