#pragma once
// The HUD parts of aiming and carrying: the crosshair dot and the interaction panel (the target's
// name, the tap or hold hint with its progress bar, the rewarded-offer mark), and the hold panel
// with its drop button.
#include <string>
#include <vector>

#include "game/core/Single.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng::ui {
class Text;
class Image;
class Button;
}  // namespace eng::ui

namespace game {

class Player;
class InteractableObject;
class HoldableObject;
class PlayerObjectHoldManager;

class InteractionUIManager : public eng::Component {
  TYPE_INFO(InteractionUIManager, eng::Component)
 public:
  eng::Ref<eng::GameObject> dotObject;
  eng::Ref<eng::GameObject> interactInfoPanel;
  eng::Ref<eng::ui::Text> interactableObjectNameText;
  // Fill 0..1: progress of a timed interaction.
  eng::Ref<eng::ui::Image> interactDelayBarImage;
  eng::Ref<eng::GameObject> tapToInteractInfoObject;
  eng::Ref<eng::GameObject> holdToInteractInfoObject;
  eng::Ref<eng::GameObject> rewardedAdInfoObject;
  // Kept hidden; a press interacts the described object directly.
  eng::Ref<eng::GameObject> interactButtonObject;
  eng::Ref<InteractableObject> _interactableObject;

  // How the hints read on each platform: the key caps show on desktop only.
  eng::Ref<eng::ui::Text> tapToInteractText;
  eng::Ref<eng::ui::Text> holdToInteractText;
  std::vector<eng::Ref<eng::GameObject>> keyHintObjects;
  std::string desktopTapText = "Use";
  std::string mobileTapText = "Tap to use";
  std::string desktopHoldText = "Hold to use";
  std::string mobileHoldText = "Keep your finger on it";

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  eng::GameObject* DotObject() const { return dotObject.Get(); }
  InteractableObject* InteractableObjectShown() const { return _interactableObject.Get(); }

  void ShowUI(Player* player, InteractableObject* target);
  void HideUI();
  void ChangeFillAmountValueOfDelayBar(float value);
  void OnClickInteractButton();
  // True while the panel is up.
  bool IsShown() const;

  // The HUD's panel (the level's one, else any in the world, inactive ones included).
  static InteractionUIManager* Instance();

 private:
  void ApplyPlatform(bool mobile);
  int platform_ = -1;  // hint texts last written for: 0 desktop, 1 mobile
  eng::Event<>::Subscription buttonSub_;
};

class HoldUIManager : public eng::Component {
  TYPE_INFO(HoldUIManager, eng::Component)
 public:
  eng::Ref<PlayerObjectHoldManager> _holdManager;
  eng::Ref<HoldableObject> _holdableObject;
  eng::Ref<eng::GameObject> holdPanel;
  eng::Ref<eng::GameObject> dropButton;
  eng::Ref<eng::ui::Text> holdingNameText;
  // Where the hold panel sits with the touch controls (its anchors and pivot at touchAnchor, at
  // touchPosition canvas units from there): clear of the look area, whose presses turn the view.
  // A negative anchor keeps the authored place on both platforms.
  eng::Vec2 touchAnchor{-1, -1};
  eng::Vec2 touchPosition{0, 0};

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Initialize(PlayerObjectHoldManager* manager, HoldableObject* holdable);
  void OnClickDropButton();
  // Puts the hold panel where the platform's controls want it.
  void ApplyPlatform(bool mobile);

  static HoldUIManager* Instance();

 private:
  struct Place {
    eng::Vec2 anchorMin, anchorMax, pivot, position;
  };
  bool haveAuthored_ = false;
  Place authored_{};
  eng::Event<>::Subscription buttonSub_;
};

}  // namespace game
