/*
 * Drives two HUD panels, one describing the aimed object and one describing the carried object.
 * Callers push state in through ShowUI, HideUI and Initialize; the panels keep references to what
 * they describe, and their buttons act on those references. Each component puts itself in a
 * per-world slot at Awake, which Instance reads and refills by a search when it is empty. Hint
 * texts and the hold panel's place depend on the platform and are set in Start, and the hints
 * again on each ShowUI.
 */
#include "game/interaction/InteractionUIManager.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/interaction/HoldableObject.h"
#include "game/interaction/InteractableObject.h"
#include "game/interaction/InteractionKinds.h"
#include "game/interaction/InteractionSounds.h"
#include "game/interaction/PlayerObjectHoldManager.h"
#include "game/player/Player.h"

namespace game {
REGISTER_COMPONENT(InteractionUIManager)
REGISTER_COMPONENT(HoldUIManager)

namespace {
// Parts left unassigned in the layout are skipped, so a HUD may omit any of them.
void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.Get()) g->SetActive(on);
}
// Looks at the object's own flag only: a panel switched on under an inactive parent still counts
// as shown.
bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }

// Prefers the game manager's player and falls back to a search of the world; the result is null
// when neither has one.
Player* ThePlayer() {
  if (GameManager::HasInstance())
    if (Player* p = GameManager::Instance()->GetPlayer()) return p;
  eng::World* w = eng::World::Current();
  return w ? w->FindObjectOfType<Player>() : nullptr;
}

// The checked cast lets an unset reference, or one to another type, fall through to the search
// below the player, which includes inactive objects.
PlayerObjectHoldManager* HoldManagerOf(Player& player) {
  if (auto* m = dynamic_cast<PlayerObjectHoldManager*>(player.PlayerObjectHoldManager.Get())) return m;
  return player.GetComponentInChildren<PlayerObjectHoldManager>(true);
}
}  // namespace

// ---- interaction panel ----------------------------------------------------------------------

void InteractionUIManager::Fields(eng::FieldVisitor& v) {
  v("dotObject", dotObject)("interactInfoPanel", interactInfoPanel)("interactableObjectNameText",
                                                                     interactableObjectNameText)(
      "interactDelayBarImage", interactDelayBarImage)("tapToInteractInfoObject", tapToInteractInfoObject)(
      "holdToInteractInfoObject", holdToInteractInfoObject)("rewardedAdInfoObject", rewardedAdInfoObject)(
      "interactButtonObject", interactButtonObject)("tapToInteractText", tapToInteractText)(
      "holdToInteractText", holdToInteractText)("keyHintObjects", keyHintObjects)("desktopTapText", desktopTapText)(
      "mobileTapText", mobileTapText)("desktopHoldText", desktopHoldText)("mobileHoldText", mobileHoldText);
}

void InteractionUIManager::Awake() {
  auto& slot = world().Service<Single<InteractionUIManager>>();
  // The first one to wake keeps the slot; a second one in the same world leaves it alone.
  if (!slot.instance) slot.instance = this;
}

void InteractionUIManager::Start() {
  if (eng::GameObject* b = interactButtonObject.Get())
    if (auto* button = b->GetComponent<eng::ui::Button>()) {
      // The button's handler checks a reference, so a click that arrives after this component is
      // gone does nothing.
      eng::Ref<InteractionUIManager> self(this);
      buttonSub_ = button->onClick.Subscribe([self] {
        if (self) self->OnClickInteractButton();
      });
    }
  if (GameManager::HasInstance()) ApplyPlatform(GameManager::Instance()->IsMobile());
  HideUI();
}

void InteractionUIManager::OnDestroy() { ReleaseSingle(this); }

InteractionUIManager* InteractionUIManager::Instance() {
  auto* slot = SingleSlot<InteractionUIManager>();
  // This check must come before the search below, which uses the current world without testing it.
  if (!slot) return nullptr;
  if (InteractionUIManager* m = slot->instance.Get()) return m;
  InteractionUIManager* found = eng::World::Current()->FindObjectOfType<InteractionUIManager>(true);
  if (found) slot->instance = found;
  return found;
}

void InteractionUIManager::ApplyPlatform(bool mobile) {
  int p = mobile ? 1 : 0;
  // platform_ starts at -1, so the first call always writes the texts. Later calls for the same
  // platform return here, which keeps the call in ShowUI cheap, but a hint string changed
  // meanwhile is not picked up until the platform changes.
  if (platform_ == p) return;
  platform_ = p;
  if (auto* t = tapToInteractText.Get()) t->text = mobile ? mobileTapText : desktopTapText;
  if (auto* t = holdToInteractText.Get()) t->text = mobile ? mobileHoldText : desktopHoldText;
  for (auto& k : keyHintObjects) Show(k, !mobile);
}

void InteractionUIManager::ShowUI(Player* player, InteractableObject* target) {
  if (player) ApplyPlatform(player->IsMobile());
  // Without a player or a hold manager the hands count as empty, so a hint still shows.
  bool emptyHands = true;
  if (player)
    if (auto* hold = HoldManagerOf(*player))
      emptyHands = hold->CurrentHoldingObject() == nullptr;
  // The default delay of -1 gives the tap hint and a delay of 1.5 gives the hold hint. While
  // something is carried both hints are hidden, though the panel and the name still show.
  bool timed = target && target->InteractDelayDuration() > 0;
  Show(tapToInteractInfoObject, emptyHands && !timed);
  Show(holdToInteractInfoObject, emptyHands && timed);
  // Clears the progress left by the previous target.
  if (auto* bar = interactDelayBarImage.Get()) bar->fillAmount = 0;
  if (auto* name = interactableObjectNameText.Get()) name->text = target ? target->DisplayName() : std::string();
  Show(interactInfoPanel, true);
  // The hook is tested before it is called because calling an empty std::function throws.
  Show(rewardedAdInfoObject, target && InteractionKinds::Get().isRewarded && InteractionKinds::Get().isRewarded(*target));
  Show(interactButtonObject, false);
  _interactableObject = eng::Ref<InteractableObject>(target);
}

// Dropping the target reference also disarms OnClickInteractButton, which does nothing without
// one.
void InteractionUIManager::HideUI() {
  Show(tapToInteractInfoObject, false);
  Show(holdToInteractInfoObject, false);
  Show(interactInfoPanel, false);
  Show(rewardedAdInfoObject, false);
  Show(interactButtonObject, false);
  _interactableObject.Reset();
}

bool InteractionUIManager::IsShown() const { return Shown(interactInfoPanel); }

void InteractionUIManager::ChangeFillAmountValueOfDelayBar(float value) {
  // Clamped to 0..1, so a caller may pass elapsed / duration even when the last frame overshoots:
  // 1.55 / 1.5 shows as a full bar.
  if (auto* bar = interactDelayBarImage.Get()) bar->fillAmount = value < 0 ? 0 : (value > 1 ? 1 : value);
}

// Interacts at once, whatever the target's delay, and without going through the aiming code.
void InteractionUIManager::OnClickInteractButton() {
  InteractableObject* target = _interactableObject.Get();
  if (!target) return;
  sounds::PlayUi(sounds::kClick);
  target->Interacted(ThePlayer());
}

// ---- hold panel -----------------------------------------------------------------------------

void HoldUIManager::Fields(eng::FieldVisitor& v) {
  v("holdPanel", holdPanel)("dropButton", dropButton)("holdingNameText", holdingNameText)("touchAnchor", touchAnchor)(
      "touchPosition", touchPosition);
}

void HoldUIManager::ApplyPlatform(bool mobile) {
  eng::GameObject* panel = holdPanel.Get();
  auto* rect = panel ? panel->GetComponent<eng::ui::RectTransform>() : nullptr;
  if (!rect) return;
  // The authored place is recorded once, before the first change. Recording it again after a
  // switch to touch would store the touch place, and the desktop layout could not be restored.
  if (!haveAuthored_) {
    authored_ = {rect->anchorMin, rect->anchorMax, rect->pivot, rect->anchoredPosition};
    haveAuthored_ = true;
  }
  Place p = authored_;
  // Both anchor components must be non-negative, so (0.5, -1) keeps the authored place. With
  // touchAnchor (1, 0) and touchPosition (-40, 60), the panel's own (1, 0) corner lies (-40, 60)
  // away from the same corner of its parent.
  if (mobile && touchAnchor.x >= 0 && touchAnchor.y >= 0) p = {touchAnchor, touchAnchor, touchAnchor, touchPosition};
  rect->anchorMin = p.anchorMin;
  rect->anchorMax = p.anchorMax;
  rect->pivot = p.pivot;
  rect->anchoredPosition = p.position;
}

void HoldUIManager::Awake() {
  auto& slot = world().Service<Single<HoldUIManager>>();
  if (!slot.instance) slot.instance = this;
}

void HoldUIManager::Start() {
  if (eng::GameObject* b = dropButton.Get())
    if (auto* button = b->GetComponent<eng::ui::Button>()) {
      eng::Ref<HoldUIManager> self(this);
      buttonSub_ = button->onClick.Subscribe([self] {
        if (self) self->OnClickDropButton();
      });
    }
  if (GameManager::HasInstance()) ApplyPlatform(GameManager::Instance()->IsMobile());
  // Initialize may have run before Start; a panel already describing a carried object must stay
  // up.
  if (!_holdableObject) Show(holdPanel, false);
}

void HoldUIManager::OnDestroy() { ReleaseSingle(this); }

HoldUIManager* HoldUIManager::Instance() {
  auto* slot = SingleSlot<HoldUIManager>();
  if (!slot) return nullptr;
  if (HoldUIManager* m = slot->instance.Get()) return m;
  HoldUIManager* found = eng::World::Current()->FindObjectOfType<HoldUIManager>(true);
  if (found) slot->instance = found;
  return found;
}

// Called with the new object when carrying begins and with null when it ends. Null hides the panel
// and leaves the name text as it was, since the next call with an object rewrites it.
void HoldUIManager::Initialize(PlayerObjectHoldManager* manager, HoldableObject* holdable) {
  _holdManager = eng::Ref<PlayerObjectHoldManager>(manager);
  _holdableObject = eng::Ref<HoldableObject>(holdable);
  if (!holdable) {
    Show(holdPanel, false);
    return;
  }
  if (auto* t = holdingNameText.Get()) {
    // The name comes from an InteractableObject on the same object; without one the text is
    // cleared, so the previous object's name does not linger.
    auto* named = holdable->GetComponent<InteractableObject>();
    t->text = named ? named->DisplayName() : std::string();
  }
  Show(holdPanel, true);
  Show(dropButton, holdable->IsThrowOptionEnable());
}

void HoldUIManager::OnClickDropButton() {
  // Either object may have been destroyed since Initialize, so both references are checked before
  // the click sounds.
  if (!_holdManager || !_holdableObject) return;
  sounds::PlayUi(sounds::kClick);
  _holdManager->DropPerformed();
}

}  // namespace game
