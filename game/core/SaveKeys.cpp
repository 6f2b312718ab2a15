/*
 * Tells the value type of a stored key from its name alone. A table of exact names is tried first,
 * then prefix and suffix rules for whole families of keys, and the first match decides.
 */
#include "game/core/SaveKeys.h"

#include <array>
#include <string_view>
#include <utility>

namespace game {
namespace {
// Without the size test the unsigned subtraction would wrap for an s shorter than suf, and substr
// would throw.
bool EndsWith(std::string_view s, std::string_view suf) {
  return s.size() >= suf.size() && s.substr(s.size() - suf.size()) == suf;
}
// substr cuts the length to what is there, so a shorter s just compares unequal.
bool StartsWith(std::string_view s, std::string_view pre) { return s.substr(0, pre.size()) == pre; }
}  // namespace

std::string KnownKeyType(const std::string& key) {
  // Names are compared letter by letter, so their spelling has to stay as the keys are stored. The
  // size is fixed: a new row needs a higher count to compile.
  static const std::array<std::pair<std::string_view, std::string_view>, 28> exact{{
      {"Currency", "float"},          {"EnergyCurrency", "int"},        {"CurrentLevelIndex", "int"},
      {"LevelExp", "float"},          {"PassedDaysCount", "int"},       {"IsTutorialCompleted", "int"},
      {"Tutorial", "int"},            {"Sound", "int"},                 {"Vibration", "int"},
      {"IsAmbientEffectActive", "int"}, {"IsOpenedBeforexx", "int"},    {"FurnitutePacksSaveUtility", "string"},
      {"ProductPacksSaveUtility", "string"}, {"TotalCheckoutCount", "int"}, {"OrdersSave", "string"},
      {"OrderNo", "int"},             {"LastSavedDayNo", "int"},        {"LastSavedClockString", "string"},
      {"LastSavedDateTime", "string"}, {"IsDayTutorialCompleted", "int"}, {"QuestNo", "int"},
      {"IsTutorialStartEventSent", "int"}, {"SavedShopName", "string"}, {"SavedShopNameFontIndex", "int"},
      {"Review", "int"},              {"SavedGameplayEventTimer", "float"}, {"SavedGameplayTime", "int"},
      {"LocalNotifications", "string"},
  }};
  for (auto& [k, t] : exact)
    if (key == k) return std::string(t);
  if (EndsWith(key, "_SavedSellPriceMultiplier") || EndsWith(key, "_SavedRotationValue") || EndsWith(key, "SavedMoney"))
    return "float";
  // Tested before the string suffixes below, so a key such as ExpandCell_2_Save would count as an
  // int.
  if (EndsWith(key, "_IsUnlocked") || StartsWith(key, "ExpandCell_") || StartsWith(key, "TutorialStepSendedBefore_") ||
      StartsWith(key, "SavedShopNameGradientColor") || EndsWith(key, "Index") || EndsWith(key, "SecondPart"))
    return "int";
  if (StartsWith(key, "ToiletExtraTweakProductPrice") || StartsWith(key, "SinkExtraTweakProductPrice")) return "float";
  if (EndsWith(key, "_FurnitureSave") || EndsWith(key, "_SavedPosition") || EndsWith(key, "_Save")) return "string";
  return "";
}

}  // namespace game
