/*
 * Turns the save store's status into a sentence for the player and shows it in a panel until a
 * countdown or the OK button ends it. A non-empty `shown_` marks the notice as up: Start sets it,
 * Update counts down only while it is set, and Hide clears it.
 */
#include "game/ui/SaveNotice.h"

#include <filesystem>

#include "engine/core/Time.h"

namespace game {
REGISTER_COMPONENT(SaveNotice)

std::string SaveNotice::MessageFor(const eng::data::SaveStatus& st) {
  using Kind = eng::data::SaveStatus::Kind;
  // Only the file name is shown, without its folders: "saves/old.json" gives "old.json".
  const std::string kept =
      st.keptAs.empty() ? "" : std::filesystem::path(st.keptAs).filename().string();
  switch (st.kind) {
    case Kind::Fine: return "";
    case Kind::Recovered:
      return "Your saved game was damaged and could not be read. It is kept as \"" + kept +
             "\" next to the new save, and a new game has started.";
    case Kind::ReadOnly: return "Your saved game is read-only: you play on from it, but your progress will not be kept.";
    case Kind::NotKept:
      return "Your game cannot be saved (" + st.reason + "): your progress will not be kept." +
             (kept.empty() ? "" : " The damaged save is kept as \"" + kept + "\".");
  }
  return "";
}

void SaveNotice::Start() {
  if (okButton) ok_ = okButton->onClick.Subscribe([this] { Hide(); });
  eng::data::PrefStore& store = eng::data::Prefs();
  std::string text = store.Status().told ? "" : MessageFor(store.Status());
  // With nothing to tell, the status is not marked as told.
  if (text.empty()) return;
  store.MarkStatusTold();
  shown_ = text;
  left_ = showSeconds;
  if (message) message->text = text;
  if (panel) panel->SetActive(true);
}

void SaveNotice::Update() {
  if (shown_.empty()) return;
  left_ -= eng::Time::unscaledDeltaTime();
  if (left_ <= 0) Hide();
}

void SaveNotice::Hide() {
  shown_.clear();
  if (panel) panel->SetActive(false);
}

}  // namespace game
