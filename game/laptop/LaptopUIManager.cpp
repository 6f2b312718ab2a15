/*
 * Runs the laptop window: opening and closing it, the category buttons and the pages they lead to.
 * Show prepares the window for one laptop, docks the order list, follows the wallet and ends in
 * ShowMainPanel; that picks a page method, and the page methods share ShowOnly to switch pages and
 * buttons together. The goods page is also set up anew whenever it is shown. Hide gives back the
 * order list and drops the subscriptions made by Show. _mainPanelNo is the page to open on, while
 * shownPage_ records the one last switched to.
 */
#include "game/laptop/LaptopUIManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/DataManager.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/core/Single.h"
#include "game/laptop/Laptop.h"
#include "game/laptop/LaptopOrderUIManager.h"
#include "game/laptop/LaptopProductShop.h"
#include "game/player/Player.h"
#include "game/ui/UIManager.h"

namespace game {
REGISTER_COMPONENT(LaptopMainCategoryButton)
REGISTER_COMPONENT(LaptopTopCategoryButton)
REGISTER_COMPONENT(LaptopSideCategoryButton)
REGISTER_COMPONENT(LaptopUIManager)

// ---- category buttons ---------------------------------------------------------------------------

void LaptopMainCategoryButton::Fields(eng::FieldVisitor& v) {
  v("button", button)("innerGroup", innerGroup)("hiderCanvasGroup", hiderCanvasGroup)("pressedHiderCanvasGroup",
                                                                                        pressedHiderCanvasGroup);
}

// An enabled canvas group hides its part, so the two groups are switched in opposite ways and one
// look stays visible; Unpressed swaps them.
void LaptopMainCategoryButton::Pressed() {
  pressed_ = true;
  if (auto* g = hiderCanvasGroup.Get()) g->SetEnabled(true);
  if (auto* g = pressedHiderCanvasGroup.Get()) g->SetEnabled(false);
}

void LaptopMainCategoryButton::Unpressed() {
  pressed_ = false;
  if (auto* g = hiderCanvasGroup.Get()) g->SetEnabled(false);
  if (auto* g = pressedHiderCanvasGroup.Get()) g->SetEnabled(true);
}

// Only innerGroup is switched, and IsOffered reads that state back; without an innerGroup nothing
// changes and the category stays offered.
void LaptopMainCategoryButton::DisableTheButton() {
  if (auto* g = innerGroup.Get()) g->SetActive(false);
}

void LaptopMainCategoryButton::EnableTheButton() {
  if (auto* g = innerGroup.Get()) g->SetActive(true);
}

bool LaptopMainCategoryButton::IsOffered() const { return !innerGroup || innerGroup->activeSelf(); }

void LaptopTopCategoryButton::Fields(eng::FieldVisitor& v) {
  v("background", background)("backgroundDefaultPoint", backgroundDefaultPoint)("backgroundTargetPoint",
                                                                               backgroundTargetPoint)(
      "icon", icon)("iconDefaultPoint", iconDefaultPoint)("iconTargetPoint", iconTargetPoint);
}

void LaptopTopCategoryButton::Initialize(LaptopUIManager* manager) {
  _laptopUIManager = eng::Ref<LaptopUIManager>(manager);
}

eng::ui::Button* LaptopTopCategoryButton::GetButton() {
  if (!_button) _button = eng::Ref<eng::ui::Button>(GetComponent<eng::ui::Button>());
  return _button.Get();
}

void LaptopTopCategoryButton::OnClickButton() {
  _isPressed = true;
  Place();
}

void LaptopTopCategoryButton::ReleaseButton() {
  _isPressed = false;
  Place();
}

// Copies the local position, so piece and point must share a parent space to line up. With either
// unset the piece stays where it is.
void LaptopTopCategoryButton::MoveTo(const eng::Ref<eng::Transform>& what, const eng::Ref<eng::Transform>& point) {
  if (what && point) what->SetLocalPosition(point->localPosition());
}

void LaptopTopCategoryButton::Place() {
  MoveTo(background, _isPressed ? backgroundTargetPoint : backgroundDefaultPoint);
  MoveTo(icon, _isPressed ? iconTargetPoint : iconDefaultPoint);
}

void LaptopSideCategoryButton::Fields(eng::FieldVisitor& v) {
  LaptopTopCategoryButton::Fields(v);
  v("text", text)("textDefaultPoint", textDefaultPoint)("textTargetPoint", textTargetPoint)("sideTextObject",
                                                                                            sideTextObject);
}

// Adds the label to the shared movement: it shifts with the rest, and sideTextObject shows only
// while pressed.
void LaptopSideCategoryButton::Place() {
  LaptopTopCategoryButton::Place();
  MoveTo(text, _isPressed ? textTargetPoint : textDefaultPoint);
  if (auto* t = sideTextObject.Get()) t->SetActive(_isPressed);
}

// ---- the window ---------------------------------------------------------------------------------

void LaptopUIManager::Fields(eng::FieldVisitor& v) {
  v("canvasGroup", canvasGroup)("backgroundImage", backgroundImage)("windowBody", windowBody)(
      "groupRectTransform", groupRectTransform)("exitButtonObject", exitButtonObject)("mainPanel", mainPanel)(
      "groceryPanel", groceryPanel)("furniturePanel", furniturePanel)("furnitureAccesoryPanel",
                                                                      furnitureAccesoryPanel)(
      "upgradePanel", upgradePanel)("bankPanel", bankPanel)("mainCategoryButtons", mainCategoryButtons)(
      "groceryButton", groceryButton)("furnitureButton", furnitureButton)("furnitureAccesoryButton",
                                                                          furnitureAccesoryButton)(
      "upgradeButton", upgradeButton)("bankButton", bankButton)("bankScrollRect", bankScrollRect)(
      "ordersDock", ordersDock)("orderPage", orderPage)("moneyText", moneyText)("energyText", energyText)(
      "_mainPanelNo", _mainPanelNo)("_isShortcuted", _isShortcuted);
}

// The window that UIManager refers to wins; the instance claimed in Awake serves when there is no
// UIManager or it has none set.
LaptopUIManager* LaptopUIManager::Instance() {
  if (UIManager::HasInstance())
    if (auto* m = UIManager::Instance()->LaptopUIManager.Get()) return m;
  return SingleInstance<LaptopUIManager>();
}

void LaptopUIManager::Awake() {
  ClaimSingle(this);
  // The authored alpha and position are kept here as the end values of the opening animation,
  // which overwrites both while it runs. They must be read before the first Show.
  if (auto* bg = backgroundImage.Get()) _defaultBackgroundAlpha = bg->color.a;
  if (auto* g = groupRectTransform.Get()) groupLocalPosition_ = g->transform()->localPosition();
  // Laid out, but neither seen nor pressed, until the first opening.
  if (auto* cg = canvasGroup.Get()) cg->SetEnabled(true);
  _productShopUIManager = eng::Ref<LaptopProductShopUIManager>(gameObject()->GetComponentInChildren<LaptopProductShopUIManager>(true));
  if (!orderPage) orderPage = eng::Ref<LaptopOrderUIManager>(gameObject()->GetComponentInChildren<LaptopOrderUIManager>(true));
}

void LaptopUIManager::OnDestroy() { ReleaseSingle(this); }

void LaptopUIManager::Start() {
  eng::Ref<LaptopUIManager> self(this);
  auto bind = [&](const eng::Ref<LaptopMainCategoryButton>& b, void (LaptopUIManager::*show)()) {
    if (!b || !b->Button()) return;
    clicks_.push_back(b->Button()->onClick.Subscribe([self, show] {
      if (self) (self.Get()->*show)();
    }));
  };
  bind(groceryButton, &LaptopUIManager::ShowGroceryPanel);
  bind(furnitureButton, &LaptopUIManager::ShowFurniturePanel);
  bind(furnitureAccesoryButton, &LaptopUIManager::ShowFurnitureAccesoryPanel);
  bind(upgradeButton, &LaptopUIManager::ShowUpgradePanel);
  bind(bankButton, &LaptopUIManager::ShowBankPanel);
  if (auto* exit = exitButtonObject.Get())
    if (auto* b = exit->GetComponent<eng::ui::Button>())
      clicks_.push_back(b->onClick.Subscribe([self] {
        if (self) self->Hide();
      }));
  eng::StartRoutine(this, FirstFrames());
}

eng::Routine LaptopUIManager::FirstFrames() {
  // The pages read the catalog and the level: wait until the level is up.
  while (!(GameManager::HasInstance() && LevelController::Current())) co_await eng::AfterUpdates();
  // Sets the shop up ahead of the first opening. If the player is quicker, Show does it first and
  // this run repeats it.
  if (auto* shop = _productShopUIManager.Get()) shop->Initialize(this);
  ready_ = true;
}

// The body may be active before the first opening while canvasGroup still hides it, so both are
// tested.
bool LaptopUIManager::IsOpen() const {
  return windowBody && windowBody->activeInHierarchy() && !(canvasGroup && canvasGroup->enabled());
}

void LaptopUIManager::Update() {
  if (!IsOpen()) return;
  if (auto* in = PlayerInputState(); in && in->GetKeyDown(eng::input::Key::Escape)) Hide();
}

void LaptopUIManager::RefreshWallet() {
  if (auto* t = moneyText.Get()) t->text = "$" + LargeFloatToString(DataManager::Currency());
  if (auto* t = energyText.Get()) t->text = LargeIntToString(DataManager::EnergyCurrency());
}

void LaptopUIManager::Show(Laptop* laptop) {
  // Covers an opening that comes before FirstFrames has finished; without a level the set-up is
  // left to that routine.
  if (!ready_ && LevelController::Current())
    if (auto* shop = _productShopUIManager.Get()) {
      shop->Initialize(this);
      ready_ = true;
    }
  _laptop = eng::Ref<Laptop>(laptop);
  if (auto* cg = canvasGroup.Get()) cg->SetEnabled(false);
  if (auto* body = windowBody.Get()) body->SetActive(true);

  if (auto* bg = backgroundImage.Get()) {
    // A fade still running from a quick close and reopen would fight the new one over the alpha.
    // Kill finds it by the target given to the tween below.
    eng::tween::Tweens::Kill(bg);
    bg->color.a = 0;
    eng::Ref<eng::ui::Image> bgRef(bg);
    eng::tween::To([bgRef] { return bgRef ? bgRef->color.a : 0.f; },
                   [bgRef](float a) {
                     if (bgRef) bgRef->color.a = a;
                   },
                   _defaultBackgroundAlpha, kOpenDuration, eng::tween::Target(bg));
  }
  if (auto* group = groupRectTransform.Get()) {
    eng::Transform* t = group->transform();
    eng::tween::Tweens::Kill(t);
    // The group starts one canvas height below its place and slides up: at height 1080 a resting y
    // of 0 starts from -1080. Starting from groupLocalPosition_, not the current position, means
    // reopening in mid-slide does not shift the window. 1080 serves when there is no canvas.
    float screenHeight = 1080;
    if (auto* canvas = group->RootCanvas()) screenHeight = canvas->CanvasSize().y;
    t->SetLocalPosition(groupLocalPosition_ - eng::Vec3(0, screenHeight, 0));
    eng::tween::LocalMove(t, groupLocalPosition_, kOpenDuration).SetEase(eng::tween::Ease::OutSine);
  }
  if (UIManager::HasInstance())
    if (auto* bubbles = UIManager::Instance()->MessageBubbleInfoLabelsScrollViewObject.Get()) bubbles->SetActive(false);
  // Comes before the choice below, so a home computer can still take groceries and upgrades away
  // again.
  if (_isShortcuted)
    for (auto& b : mainCategoryButtons)
      if (b) b->EnableTheButton();
  // Until the tutorial is done, _mainPanelNo is left as it is. Afterwards a home computer opens on
  // furniture without groceries and upgrades; other laptops, and a null one, open on groceries and
  // switch both buttons back on, since one window serves them all.
  if (DataManager::IsTutorialCompleted()) {
    if (laptop && laptop->IsHomeComputer()) {
      _mainPanelNo = kFurniture;
      if (groceryButton) groceryButton->DisableTheButton();
      if (upgradeButton) upgradeButton->DisableTheButton();
    } else {
      _mainPanelNo = kGroceries;
      if (groceryButton) groceryButton->EnableTheButton();
      if (upgradeButton) upgradeButton->EnableTheButton();
    }
  }
  if (auto* orders = orderPage.Get()) orders->Dock(ordersDock.Get());
  // Fills the texts for this opening; the subscriptions below take care of changes until Hide ends
  // them.
  RefreshWallet();
  eng::Ref<LaptopUIManager> self(this);
  moneySub_ = DataManager::OnCurrencyUpdated().Subscribe([self](float) {
    if (self) self->RefreshWallet();
  });
  energySub_ = DataManager::OnEnergyCurrencyUpdated().Subscribe([self](int) {
    if (self) self->RefreshWallet();
  });
  ShowMainPanel();
}

void LaptopUIManager::Hide() {
  moneySub_.Reset();
  energySub_.Reset();
  if (Laptop* laptop = _laptop.Get()) laptop->CancelInteraction();
  // Back to the HUD before the body goes: the countdowns never stop.
  if (auto* orders = orderPage.Get()) orders->Dock(nullptr);
  // With the body off IsOpen is false, so Escape is no longer read. canvasGroup stays disabled;
  // after the first opening the body alone hides the window.
  if (auto* body = windowBody.Get()) body->SetActive(false);
  if (UIManager::HasInstance())
    if (auto* bubbles = UIManager::Instance()->MessageBubbleInfoLabelsScrollViewObject.Get()) bubbles->SetActive(true);
}

// A number with no case here leaves the page and buttons as they were.
void LaptopUIManager::ShowMainPanel() {
  switch (_mainPanelNo) {
    case kGroceries: ShowGroceryPanel(); break;
    case kFurniture: ShowFurniturePanel(); break;
    case kUpgrades: ShowUpgradePanel(); break;
    case kBank: ShowBankPanel(); break;
    default: break;
  }
}

// Shows one page and presses its button by comparing pointers, so the caller must pass these very
// members. A null page hides them all and a null button leaves none pressed.
void LaptopUIManager::ShowOnly(eng::GameObject* page, LaptopMainCategoryButton* pressed, int pageNo) {
  for (auto* p : {groceryPanel.Get(), furniturePanel.Get(), furnitureAccesoryPanel.Get(), upgradePanel.Get(),
                  bankPanel.Get()})
    if (p) p->SetActive(p == page);
  if (auto* m = mainPanel.Get()) m->SetActive(false);
  for (auto* b : {groceryButton.Get(), furnitureButton.Get(), furnitureAccesoryButton.Get(), upgradeButton.Get(),
                  bankButton.Get()})
    if (b) {
      if (b == pressed) b->Pressed();
      else b->Unpressed();
    }
  shownPage_ = pageNo;
}

// There is no check for the page being shown already: pressing groceries again re-sorts the offers
// and empties the cart.
void LaptopUIManager::ShowGroceryPanel() {
  ShowOnly(groceryPanel.Get(), groceryButton.Get(), 0);
  if (auto* shop = _productShopUIManager.Get()) shop->Initialize(this);
}

// The furniture, decor and upgrade pages and the bank fill in as their parts of the game come.
void LaptopUIManager::ShowFurniturePanel() { ShowOnly(furniturePanel.Get(), furnitureButton.Get(), 1); }
void LaptopUIManager::ShowFurnitureAccesoryPanel() {
  ShowOnly(furnitureAccesoryPanel.Get(), furnitureAccesoryButton.Get(), 2);
}
void LaptopUIManager::ShowUpgradePanel() { ShowOnly(upgradePanel.Get(), upgradeButton.Get(), 3); }
void LaptopUIManager::ShowBankPanel() { ShowOnly(bankPanel.Get(), bankButton.Get(), 4); }

// Switches to the bank but does not open the window. _isShortcuted stays set, so a later Show
// first switches on all the main category buttons.
void LaptopUIManager::ShowBankPanelFromShortcut() {
  _isShortcuted = true;
  if (bankButton) bankButton->EnableTheButton();
  ShowBankPanel();
}

// A positive v lowers the normalized position: from 0.75 with 0.25 it goes to 0.5.
void LaptopUIManager::AddValueToBankScrollBar(float v) {
  if (auto* s = bankScrollRect.Get()) s->SetVerticalNormalizedPosition(s->VerticalNormalizedPosition() - v);
}

// Holds until the shop page is next set up, which switches the buttons on again.
void LaptopUIManager::DisableProductsUIElementsAddToCartButtons() {
  if (auto* shop = _productShopUIManager.Get()) shop->SetAddButtonsInteractable(false);
}

void LaptopUIManager::EnableProductsUIElementsAddToCartButtons() {
  if (auto* shop = _productShopUIManager.Get()) shop->SetAddButtonsInteractable(true);
}

}  // namespace game
