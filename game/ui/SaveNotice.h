#pragma once
// The player's one notice about the saved game, when it was not found as it should be: damaged
// (kept aside under a new name, a new game started), read-only (played from, not kept) or not
// available (a game in memory, not kept). Shown once per session when the game starts, until
// OK is pressed or `showSeconds` of real time have passed.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace game {

class SaveNotice : public eng::Component {
  TYPE_INFO(SaveNotice, eng::Component)
 public:
  eng::Ref<eng::GameObject> panel;  // inactive until there is something to tell
  eng::Ref<eng::ui::Text> message;
  eng::Ref<eng::ui::Button> okButton;
  float showSeconds = 20;

  void Fields(eng::FieldVisitor& v) override {
    v("panel", panel)("message", message)("okButton", okButton)("showSeconds", showSeconds);
  }
  void Start() override;
  void Update() override;
  void Hide();
  // The text on screen; empty while hidden.
  const std::string& Shown() const { return shown_; }
  // What the player is told about a save in this state; empty when all is well.
  static std::string MessageFor(const eng::data::SaveStatus& status);

 private:
  std::string shown_;
  float left_ = 0;
  eng::Event<>::Subscription ok_;
};

}  // namespace game
