/*
 * Runs the checkout overlay: the product menu, the payment button, the cash and card panels,
 * warnings and the hint line. The stage, the items and the amounts belong to
 * CashierGameplayManager and are read from it; kept here are how many items have been selected and
 * their IDs. Menu entries and tray scans both arrive at CashierMenuOptionSelected, which counts
 * them and tells the manager when the last is in; the payment panel and then a cash or card panel
 * follow, until ResetForNextSale. The hint is worked out from the stage on request, so RefreshHint
 * has to run after a change. Update passes keys to the payment games.
 */
#include "game/store/checkout/CashierUIManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/PersistentEvent.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/input/InputState.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/core/ConversionExtensions.h"
#include "game/core/Extensions.h"
#include "game/customers/Customer.h"
#include "game/player/Player.h"
#include "game/store/checkout/CashierGameplayManager.h"
#include "game/store/checkout/CashierWorldUIManager.h"
#include "game/store/checkout/CheckoutMoney.h"
#include "game/store/checkout/PaymentGames.h"

namespace game {
REGISTER_COMPONENT(CashierUIManager)
REGISTER_COMPONENT(CashierMenuOption)
REGISTER_METHOD_VOID(CashierUIManager, OnClickLeaveButton)
REGISTER_METHOD_VOID(CashierUIManager, OnClickCashierMenuOptionBack)
REGISTER_METHOD_VOID(CashierUIManager, OnClickDeclineOrderButton)
REGISTER_METHOD_VOID(CashierUIManager, OnClickContinueWithCheckout)
REGISTER_METHOD_VOID(CashierMenuOption, OnClickButton)

namespace {
void SetShown(const eng::Ref<eng::GameObject>& go, bool shown) {
  if (eng::GameObject* g = go.Get()) g->SetActive(shown);
}
void SetText(const eng::Ref<eng::ui::Text>& t, const std::string& s) {
  if (eng::ui::Text* text = t.Get(); text && text->text != s) text->text = s;
}
// One unlocked requirement is enough, and a product without requirements is open from the start.
// References that lead nowhere do not count, so a list of nothing else leaves the product locked.
bool IsUnlockedForTheMenu(const ProductData* p) {
  if (p->AnyRequirementUnlockablePropertyDatas.empty()) return true;
  for (auto& r : p->AnyRequirementUnlockablePropertyDatas)
    if (r && r->IsUnlocked()) return true;
  return false;
}
}  // namespace

eng::Color ProductIconColor(ProductTypes type, const std::string&) {
  switch (type) {
    case ProductTypes::ToiletPaper: return {0.49f, 0.78f, 0.95f, 1};
    case ProductTypes::Toilet: return {0.96f, 0.97f, 0.98f, 1};
    case ProductTypes::Soap: return {0.56f, 0.84f, 0.48f, 1};
    case ProductTypes::Sink: return {0.62f, 0.85f, 0.77f, 1};
  }
  // Reached only by a value outside the four types: plain white.
  return {1, 1, 1, 1};
}

void CashierUIManager::Fields(eng::FieldVisitor& v) {
  v("overlay", overlay)("menuSelectPanel", menuSelectPanel)("menuSelectTypePanels", menuSelectTypePanels)(
      "menuSelectTypePanelUIElementsListParents", menuSelectTypePanelUIElementsListParents)(
      "menuSelectTypeTitles", menuSelectTypeTitles)("menuTitleText", menuTitleText)("menuPaymentText", menuPaymentText)(
      "cashierMenuOptionUIElementTemplate", cashierMenuOptionUIElementTemplate)("backButtonObject", backButtonObject)(
      "paymentPanel", paymentPanel)("paymentButtonRectTransform", paymentButtonRectTransform)(
      "paymentButtonText", paymentButtonText)("cashCheckoutPanel", cashCheckoutPanel)(
      "cardCheckoutPanel", cardCheckoutPanel)("cashInfoText", cashInfoText)("cardInfoText", cardInfoText)(
      "warningInfoText", warningInfoText)("warningParent", warningParent)("warningSeconds", warningSeconds)(
      "warningSpacing", warningSpacing)("noMoreCustomerInfoObject", noMoreCustomerInfoObject)(
      "exitButton", exitButton)("declineOrderButton", declineOrderButton)("hintText", hintText);
}

// The canvas is found through the menu's parents, so without a menu panel the payment button is
// never positioned. The camera kept here is the fallback for a moment without a main camera.
void CashierUIManager::Initialize(CashierGameplayManager* manager) {
  _cashierGameplayManager = manager;
  _camera = eng::Camera::main();
  if (eng::GameObject* menu = menuSelectPanel.Get()) _canvas = menu->GetComponentInParent<eng::ui::Canvas>();
  ResetForNextSale();
}

// Switches the overlay object alone. The panels keep their own active flags, so a player who
// leaves during a sale comes back to the panel the sale has reached.
void CashierUIManager::Show(bool shown) {
  SetShown(overlay, shown);
  if (shown) RefreshHint();
}

// Counts the parents' state as well. IsMenuShown asks for the menu's own flag only, so it can be
// true while the overlay is hidden and the sale goes on without the player.
bool CashierUIManager::IsShown() const { return overlay && overlay->activeInHierarchy(); }

// The notice and the exit button take turns: showing one hides the other.
void CashierUIManager::ChangeStatusOfNoMoreCustomerInfoObject(bool status) {
  SetShown(noMoreCustomerInfoObject, status);
  if (eng::ui::Button* b = exitButton.Get()) b->gameObject()->SetActive(!status);
}

void CashierUIManager::OnClickLeaveButton() {
  if (CashierGameplayManager* m = _cashierGameplayManager.Get()) m->QuitFromCashierMode();
}

// ---- the menu -------------------------------------------------------------------------------------

bool CashierUIManager::IsMenuShown() const { return menuSelectPanel && menuSelectPanel->activeSelf(); }

// An index without a page, such as -1, hides all pages and leaves the title as it was.
void CashierUIManager::ShowPage(int index) {
  for (size_t i = 0; i < menuSelectTypePanels.size(); ++i) SetShown(menuSelectTypePanels[i], int(i) == index);
  if (index >= 0 && size_t(index) < menuSelectTypeTitles.size()) SetText(menuTitleText, menuSelectTypeTitles[size_t(index)]);
}

void CashierUIManager::ShowMenuSelectPanel() {
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  SetText(menuPaymentText, checkout::MoneyText(0));
  // The menu has to be active before the two refreshes below: MenuSelectOptionsRefresh returns at
  // once for a hidden menu, and RefreshDeclineButton would hide its button.
  SetShown(menuSelectPanel, true);
  // The conditional makes a temporary copy of the items, which this reference keeps alive to the
  // end of the method.
  const auto& items = m ? m->Items() : std::vector<CheckoutItem>{};
  // The type's number serves directly as the page index, so the authored pages, titles and list
  // parents have to stand in the order of ProductTypes.
  ShowPage(items.empty() ? 0 : int(items.front().type));
  SetShown(backButtonObject, false);
  _currentMenuSelectProductNo = 0;
  MenuSelectOptionsRefresh();
  RefreshDeclineButton();
  _selectedProductDatas.clear();
  // Items of a typed order are scanned or ticked by themselves: the menu's group (authored not
  // interactable) keeps them from being picked.
  if (eng::GameObject* menu = menuSelectPanel.Get())
    if (auto* group = menu->GetComponent<eng::ui::CanvasGroup>())
      group->SetEnabled(m && m->CurrentOrder() && m->CurrentOrder()->OrderType() != CustomerOrderTypes::Default);
  RefreshHint();
}

void CashierUIManager::MenuSelectOptionsRefresh() {
  if (!IsMenuShown()) return;
  for (auto& parent : menuSelectTypePanelUIElementsListParents)
    if (eng::Transform* p = parent.Get()) {
      // Outside a frame a destroy takes effect at once: walk a copy of the children.
      const std::vector<eng::GameObject*> old(p->gameObject()->children().begin(), p->gameObject()->children().end());
      for (eng::GameObject* child : old) world().Destroy(child);
    }
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  if (!m) return;
  // Two passes over the catalog: unlocked products first, then the locked ones, each group in
  // catalog order.
  std::vector<const ProductData*> products;
  for (const auto& ref : m->ProductDatas())
    if (const ProductData* p = ref.Get(); p && IsUnlockedForTheMenu(p)) products.push_back(p);
  for (const auto& ref : m->ProductDatas())
    if (const ProductData* p = ref.Get(); p && !IsUnlockedForTheMenu(p)) products.push_back(p);
  for (const ProductData* p : products) {
    const size_t kind = size_t(p->Type);
    // A type without a list of its own gets no entry, instead of an index past the end.
    if (kind >= menuSelectTypePanelUIElementsListParents.size()) continue;
    eng::Transform* parent = menuSelectTypePanelUIElementsListParents[kind].Get();
    if (!parent) continue;
    eng::data::SpawnOptions o;
    o.parent = parent->gameObject();
    o.worldSpace = false;
    eng::GameObject* go = eng::data::Spawn(world(), cashierMenuOptionUIElementTemplate, o);
    if (!go) continue;
    go->SetName(p->ID);  // one entry per product: its path names it
    if (auto* entry = go->GetComponent<CashierMenuOption>()) entry->Initialize(p);
  }
}

// Takes a menu pick or a tray scan as the next selected item. In a Default order the ID has to be
// that of the next item; in the other orders IDs are taken in any sequence and just counted, since
// the shopper's goods may be scanned in any order.
void CashierUIManager::CashierMenuOptionSelected(const std::string& productId) {
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  if (!m || m->Stage() != CheckoutStage::Selecting) return;
  const auto& items = m->Items();
  // Stops a pick that comes after the last item, and an order with no items; the index used below
  // would be past the end.
  if (size_t(_currentMenuSelectProductNo) >= items.size()) return;
  const bool pickedInOrder = m->CurrentOrder() && m->CurrentOrder()->OrderType() == CustomerOrderTypes::Default;
  // With soap and then a sink ordered, picking the sink first warns and leaves the count at 0, so
  // the soap is still asked for.
  if (pickedInOrder && items[size_t(_currentMenuSelectProductNo)].id != productId) {
    ShowWarningInfo("Wrong product!");
    RefreshSum();
    return;
  }
  if (CashierWorldUIManager* w = m->WorldUIManager()) w->MarkCustomersOrderProduct(productId);
  ++_currentMenuSelectProductNo;
  _selectedProductDatas.push_back(productId);
  RefreshSum();
  if (size_t(_currentMenuSelectProductNo) < items.size()) {
    // Offered from the second item on, and only where the player picks from the menu.
    SetShown(backButtonObject, pickedInOrder);
    ShowPage(int(items[size_t(_currentMenuSelectProductNo)].type));
  } else {
    // The menu goes first, because RefreshDeclineButton looks at it: the stage may still be
    // Selecting here, and the hidden menu is what takes the decline button away. The manager is
    // told after that, when the overlay's own state is complete.
    HideMenu();
    RefreshDeclineButton();
    m->MenuOptionSelectingCompleted();
  }
  RefreshHint();
}

// The whole list is summed at each pick instead of one price being added, so the text shows what
// SumCents gives for exactly these IDs.
void CashierUIManager::RefreshSum() {
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  SetText(menuPaymentText, checkout::MoneyText(m ? m->SumCents(_selectedProductDatas) : 0));
}

const std::string& CashierUIManager::RunningSumText() const {
  // The method returns a reference, so the text for a missing label has to outlive the call.
  static const std::string none;
  return menuPaymentText ? menuPaymentText->text : none;
}

void CashierUIManager::OnClickCashierMenuOptionBack() {
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  if (CashierWorldUIManager* w = m ? m->WorldUIManager() : nullptr) w->UnmarkAllCustomersOrderProduct();
  _currentMenuSelectProductNo = 0;
  SetShown(backButtonObject, false);
  ShowPage(0);
  RefreshHint();
}

void CashierUIManager::OnClickDeclineOrderButton() {
  if (CashierGameplayManager* m = _cashierGameplayManager.Get()) m->DeclineOrder();
}

void CashierUIManager::HideMenu() { SetShown(menuSelectPanel, false); }

void CashierUIManager::RefreshDeclineButton() {
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  // Only while the items are being picked: once the menu goes, the sale is on its way to the payment.
  const bool shown = m && m->Stage() == CheckoutStage::Selecting && IsMenuShown() && m->CanDecline();
  if (eng::ui::Button* b = declineOrderButton.Get()) b->gameObject()->SetActive(shown);
}

// ---- paying ---------------------------------------------------------------------------------------

void CashierUIManager::ShowPaymentPanel(Customer* customer) {
  HideMenu();
  RefreshDeclineButton();
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  // The manager has drawn cash or card when the order was set, so the label can be chosen before
  // the payment is taken.
  SetText(paymentButtonText, m && !m->IsPaymentMethodCash() ? "Take card" : "Take cash");
  SetShown(paymentPanel, true);
  // Placed once now so the button does not appear where the last customer stood; LateUpdate then
  // keeps it at the hand.
  RefreshPaymentButtonPosition(customer);
  RefreshHint();
}

void CashierUIManager::RefreshPaymentButtonPosition(Customer* customer) {
  eng::ui::RectTransform* rt = paymentButtonRectTransform.Get();
  eng::ui::Canvas* canvas = _canvas.Get();
  if (!rt || !canvas || !customer) return;
  eng::Transform* hand = customer->PaymentExtendPoint();
  // A customer without a hand point gets the button one unit above its own position.
  const eng::Vec3 at = hand ? hand->position() : customer->transform()->position() + eng::Vec3(0, 1, 0);
  // The current main camera comes first, since entering cashier mode changes the view; the
  // remembered one serves only when there is none.
  eng::Camera* cam = eng::Camera::main();
  if (!cam) cam = _camera.Get();
  eng::Vec2 p = CalculateRectPositionByWorldPosition(cam, canvas, at);
  // Kept on the screen, clear of its edges, whatever the camera does meanwhile.
  const eng::Vec2 half = canvas->CanvasSize() * 0.5f - rt->sizeDelta * 0.5f - eng::Vec2(24, 24);
  // Positions count from the canvas centre, so the limits are the same on both sides. On a 1920 x
  // 1080 canvas a 200 x 80 button may go to 960 - 100 - 24 = 836 across and 540 - 40 - 24 = 476 up
  // or down; an x of 1000 becomes 836.
  p = glm::clamp(p, -half, half);
  rt->anchoredPosition = p;
}

void CashierUIManager::OnClickContinueWithCheckout() {
  if (CashierGameplayManager* m = _cashierGameplayManager.Get()) m->ContinueWithCheckout();
}

void CashierUIManager::ShowCashCheckoutPanel() {
  SetShown(paymentPanel, false);
  SetShown(cashCheckoutPanel, true);
  if (CashierGameplayManager* m = _cashierGameplayManager.Get()) {
    const CashCheckoutManager* cash = m->cashCheckoutManager.Get();
    // Fills the line with this sale's amounts, so the panel does not open with the text of the
    // last one. Without a cash game the money on the desk reads as 0.
    RefreshCashInfo(m->PaidCents(), m->TotalCents(), cash ? cash->TotalOnDeskCents() : 0);
  }
  RefreshHint();
}

// The amount is written once, as the total is frozen for the whole sale; the cash line has to be
// refreshed because the money on the desk changes.
void CashierUIManager::ShowCardCheckoutPanel() {
  SetShown(paymentPanel, false);
  SetShown(cardCheckoutPanel, true);
  if (CashierGameplayManager* m = _cashierGameplayManager.Get())
    SetText(cardInfoText, "Charge " + checkout::MoneyText(m->TotalCents()));
  RefreshHint();
}

void CashierUIManager::HideCheckoutPanels() {
  SetShown(cashCheckoutPanel, false);
  SetShown(cardCheckoutPanel, false);
}

// Clears what a sale left, at whatever step it ended, and also sets the first state from
// Initialize. The overlay itself is not hidden, so a player at the desk can wait there for the
// next customer.
void CashierUIManager::ResetForNextSale() {
  HideMenu();
  SetShown(paymentPanel, false);
  HideCheckoutPanels();
  if (eng::ui::Button* b = declineOrderButton.Get()) b->gameObject()->SetActive(false);
  _selectedProductDatas.clear();
  _currentMenuSelectProductNo = 0;
  SetText(menuPaymentText, checkout::MoneyText(0));
  RefreshHint();
}

void CashierUIManager::RefreshCashInfo(int64_t paidCents, int64_t totalCents, int64_t onDeskCents) {
  // Change due is cash given less the total: 2000 cents given for 1735 leaves 265 to be counted
  // out. The amount on the desk stands beside it, so the two can be compared before the change is
  // given.
  const int64_t due = paidCents - totalCents;
  SetText(cashInfoText, "Given " + checkout::MoneyText(paidCents) + "    Total " + checkout::MoneyText(totalCents) +
                            "\nChange " + checkout::MoneyText(due) + "    On desk " + checkout::MoneyText(onDeskCents));
}

void CashierUIManager::SetHint(const std::string& text) {
  hint_ = text;
  SetText(hintText, text);
}

// Builds the text afresh from the stage and the count of selected items. With one of three items
// picked in a Default order it names the second and reads "item 2 of 3". Without a manager, or
// while selecting without an order, the line is empty.
void CashierUIManager::RefreshHint() {
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  std::string hint;
  if (m) {
    const CustomerOrderData* order = m->CurrentOrder();
    switch (m->Stage()) {
      case CheckoutStage::Idle: hint = m->Spot() ? "Waiting for the next customer" : ""; break;
      case CheckoutStage::Selecting:
        if (!order) break;
        if (order->OrderType() == CustomerOrderTypes::Market) hint = "Tap each product on the tray to scan it";
        else if (order->OrderType() == CustomerOrderTypes::InteractionVisit) hint = "Ringing up the visit...";
        else if (size_t(_currentMenuSelectProductNo) < m->Items().size())
          // The register lists the order too, but on a small screen this is where it reads.
          hint = "Pick " + m->Items()[size_t(_currentMenuSelectProductNo)].displayName + " (item " +
                 std::to_string(_currentMenuSelectProductNo + 1) + " of " + std::to_string(m->Items().size()) +
                 ")";
        break;
      case CheckoutStage::ShowingPayment:
        hint = m->IsPaymentMethodCash() ? "Take the customer's cash" : "Take the customer's card";
        break;
      case CheckoutStage::CashPayment: hint = "Count the change onto the desk, then give it"; break;
      case CheckoutStage::CardPayment: hint = "Type the total on the card reader"; break;
    }
  }
  SetHint(hint);
}

void CashierUIManager::Update() {
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  eng::input::InputState* in = PlayerInputState();
  // Keys count only while the overlay is visible and no text is being typed, so a sale run by the
  // worker is not touched by the player's keys elsewhere in the shop.
  if (!m || !in || !IsShown() || eng::ui::UISystem::IsTyping()) return;
  using eng::input::Key;
  // The keyboard works the desk too: Escape leaves, the card's amount is typed, Enter confirms.
  if (in->GetKeyDown(Key::Escape)) {
    m->QuitFromCashierMode();
    // Leaving ends the key handling of this frame, so an Enter pressed together with Escape does
    // not complete a payment.
    return;
  }
  if (m->Stage() == CheckoutStage::CardPayment)
    if (CardCheckoutManager* card = m->cardCheckoutManager.Get()) {
      // Relies on the ten digit keys having consecutive values in both the upper row and the
      // keypad: d = 7 checks Num0 + 7 and Keypad0 + 7 and types "7".
      for (int d = 0; d <= 9; ++d)
        if (in->GetKeyDown(Key(int(Key::Num0) + d)) || in->GetKeyDown(Key(int(Key::Keypad0) + d)))
          card->AddInput(std::string(1, char('0' + d)));
      if (in->GetKeyDown(Key::Period) || in->GetKeyDown(Key::KeypadPeriod)) card->AddDot();
      if (in->GetKeyDown(Key::Backspace)) card->RemoveInput();
      // Comes after the digits, the dot and the backspace, so what is typed in the same frame is
      // in the amount before it is confirmed.
      if (in->GetKeyDown(Key::Return) || in->GetKeyDown(Key::KeypadEnter)) card->CompletePayment();
    }
  if (m->Stage() == CheckoutStage::CashPayment && (in->GetKeyDown(Key::Return) || in->GetKeyDown(Key::KeypadEnter)))
    if (CashCheckoutManager* cash = m->cashCheckoutManager.Get()) cash->CompletePayment();
}

// Moves the payment button with the customer's hand as customer and camera move. Once the customer
// is no longer in the paying process the button stays where it was.
void CashierUIManager::LateUpdate() {
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  if (!m || !IsShown()) return;
  if (m->Stage() == CheckoutStage::ShowingPayment && paymentPanel && paymentPanel->activeSelf())
    if (Customer* c = m->CurrentCustomer(); c && c->IsInPayingProcessNow()) RefreshPaymentButtonPosition(c);
}

// ---- warnings -------------------------------------------------------------------------------------

void CashierUIManager::ShowWarningInfo(const std::string& message) {
  eng::Log::Info("Checkout: " + message);
  // Warnings that have gone are dropped before the new one is placed, because the number left
  // decides how far down it goes.
  std::erase_if(warnings_, [](auto& w) { return !w || w->IsDestroying(); });
  eng::Transform* parent = warningParent.Get();
  if (!parent) return;
  eng::data::SpawnOptions o;
  o.parent = parent->gameObject();
  o.worldSpace = false;
  eng::GameObject* go = eng::data::Spawn(world(), warningInfoText, o);
  if (!go) return;
  // With two warnings still up and a spacing of 40 the new one sits 80 below the template's place,
  // clear of both.
  if (auto* rt = go->GetComponent<eng::ui::RectTransform>())
    rt->anchoredPosition.y -= warningSpacing * float(warnings_.size());
  if (auto* text = go->GetComponentInChildren<eng::ui::Text>(true)) text->text = message;
  go->SetActive(true);
  // The timed destroy takes the warning off the screen, while its entry in the list stays until
  // the next warning is shown.
  world().Destroy(go, warningSeconds);
  warnings_.emplace_back(go);
}

// Skips entries whose object has gone, since the list is cleaned only when a new warning comes.
std::vector<std::string> CashierUIManager::ShownWarnings() const {
  std::vector<std::string> out;
  for (auto& w : warnings_)
    if (w && !w->IsDestroying())
      if (auto* text = w->GetComponentInChildren<eng::ui::Text>(true)) out.push_back(text->text);
  return out;
}

// ---- CashierMenuOption ----------------------------------------------------------------------------

void CashierMenuOption::Fields(eng::FieldVisitor& v) {
  v("button", button)("iconImage", iconImage)("nameText", nameText)("priceText", priceText)("lockedGroup",
                                                                                          lockedGroup);
}

// Fills the entry once and keeps the product's ID, not the record. Whether it is locked is decided
// here, so a product unlocked later needs MenuSelectOptionsRefresh to build the entries again.
void CashierMenuOption::Initialize(const ProductData* product) {
  if (!product) return;
  productId_ = product->ID;
  if (eng::ui::Image* icon = iconImage.Get()) icon->color = ProductIconColor(product->Type, product->ID);
  if (eng::ui::Text* name = nameText.Get()) {
    name->text = product->DisplayName;
    name->upperCase = true;
  }
  const float price = product->SellPriceWithMultipler();
  // A product with no price above zero shows an empty label, not "$0".
  if (eng::ui::Text* t = priceText.Get()) t->text = price <= 0 ? "" : "$" + LargeFloatToString(price);
  locked_ = !IsUnlockedForTheMenu(product);
  if (eng::GameObject* g = lockedGroup.Get()) g->SetActive(locked_);
  // The lock takes the place of the price, and the button below stops reacting.
  if (eng::ui::Text* t = priceText.Get()) t->gameObject()->SetActive(!locked_);
  if (eng::ui::Button* b = button.Get()) b->SetInteractable(!locked_);
}

void CashierMenuOption::OnClickButton() {
  // The button is already switched off for a locked product; this also covers a call that does not
  // come through the button.
  if (locked_) return;
  // The overlay is looked up among the parents at the click, so the entry has to lie somewhere
  // below the CashierUIManager.
  if (auto* ui = gameObject()->GetComponentInParent<CashierUIManager>()) ui->CashierMenuOptionSelected(productId_);
}

}  // namespace game
