/*
 * Drives the register's screens by switching panels on and off and filling their texts from the
 * gameplay manager, which holds the order and the sums. A sale moves from idle to the order list,
 * to the total, then to cash or card, and ShowIdlePanel ends it. Each step switches off just the
 * panel before it, so the steps have to come in that order; ShowIdlePanel is the one call that
 * resets all five panels. The order lines are a fixed set of elements, reused for every customer
 * and ticked by product ID.
 */
#include "game/store/checkout/CashierWorldUIManager.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/store/checkout/CashierGameplayManager.h"
#include "game/store/checkout/CashierUIManager.h"
#include "game/store/checkout/CheckoutMoney.h"

namespace game {
REGISTER_COMPONENT(MenuOptionUIElement)
REGISTER_COMPONENT(CashierWorldUIManager)

namespace {
// An empty reference is skipped here and in SetText, so a register that lacks a panel or a text
// still runs through the other steps.
void SetShown(const eng::Ref<eng::GameObject>& go, bool shown) {
  if (eng::GameObject* g = go.Get()) g->SetActive(shown);
}
void SetText(const eng::Ref<eng::ui::Text>& t, const std::string& s) {
  if (eng::ui::Text* text = t.Get()) text->text = s;
}
// Reads the panel's own active flag, so the answer doesn't depend on whether its parents are
// active.
bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }
}  // namespace

// ---- MenuOptionUIElement --------------------------------------------------------------------------

void MenuOptionUIElement::Fields(eng::FieldVisitor& v) {
  v("nameText", nameText)("iconImage", iconImage)("markIconObject", markIconObject);
}

// Lines are reused between orders, so the tick of the previous customer is cleared here.
// Activating comes last and undoes the hiding that ShowCustomerOrderPanel does first.
void MenuOptionUIElement::Initialize(const CheckoutItem& item) {
  productId_ = item.id;
  if (eng::ui::Text* t = nameText.Get()) t->text = item.displayName;
  if (eng::ui::Image* i = iconImage.Get()) i->color = ProductIconColor(item.type, item.id);
  Unmark();
  gameObject()->SetActive(true);
}

void MenuOptionUIElement::Mark() {
  _isMarked = true;
  SetShown(markIconObject, true);
}

void MenuOptionUIElement::Unmark() {
  _isMarked = false;
  SetShown(markIconObject, false);
}

// ---- CashierWorldUIManager ------------------------------------------------------------------------

void CashierWorldUIManager::Fields(eng::FieldVisitor& v) {
  v("idlePanel", idlePanel)("customersOrderPanel", customersOrderPanel)(
      "customerOrderUIElementsParent", customerOrderUIElementsParent)("customerOrderUIElements",
                                                                     customerOrderUIElements)(
      "paymentPanel", paymentPanel)("paymentText", paymentText)("cashCheckoutPanel", cashCheckoutPanel)(
      "paidValueText", paidValueText)("correctPaymentText", correctPaymentText)("changeValueText", changeValueText)(
      "givingValueText", givingValueText)("givingValueCorrectColor", givingValueCorrectColor)(
      "givingValueWrongColor", givingValueWrongColor)("cardCheckoutPanel", cardCheckoutPanel)(
      "correctPaymentForCardText", correctPaymentForCardText);
}

void CashierWorldUIManager::Initialize(CashierGameplayManager* manager) {
  _cashierGameplayManager = manager;
  // The scroll view is looked up from the list's parent upwards. If there is none the reference
  // stays empty and marking a product just skips the scrolling.
  if (eng::Transform* parent = customerOrderUIElementsParent.Get())
    _scrollRectCustomerOrderUIElements = parent->gameObject()->GetComponentInParent<eng::ui::ScrollRect>();
  ShowIdlePanel();
}

void CashierWorldUIManager::ShowIdlePanel() {
  SetShown(idlePanel, true);
  SetShown(customersOrderPanel, false);
  SetShown(paymentPanel, false);
  SetShown(cashCheckoutPanel, false);
  SetShown(cardCheckoutPanel, false);
}

void CashierWorldUIManager::ShowCustomerOrderPanel() {
  SetShown(idlePanel, false);
  SetShown(customersOrderPanel, true);
  for (auto& line : customerOrderUIElements)
    if (line) line->gameObject()->SetActive(false);
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  if (!m) return;
  const auto& items = m->Items();
  // The shorter of the two lists ends the loop, so items beyond the last line get no line on the
  // register.
  for (size_t i = 0; i < items.size() && i < customerOrderUIElements.size(); ++i)
    if (MenuOptionUIElement* line = customerOrderUIElements[i].Get()) line->Initialize(items[i]);
  // The set of active lines has just changed, so the layout is rebuilt at once rather than left
  // for a later pass.
  if (eng::Transform* parent = customerOrderUIElementsParent.Get())
    if (auto* rt = parent->gameObject()->GetComponent<eng::ui::RectTransform>())
      eng::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
}

void CashierWorldUIManager::ShowPaymentPanel() {
  SetShown(customersOrderPanel, false);
  SetShown(paymentPanel, true);
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  SetText(paymentText, "Total: " + checkout::MoneyText(m ? m->TotalCents() : 0));
}

// An order may hold the same product twice. The first call ticks the first matching line; the
// second finds that one marked and ticks the next. The active check matters because a hidden line
// keeps the ID of an earlier order.
void CashierWorldUIManager::MarkCustomersOrderProduct(const std::string& productId) {
  for (auto& line : customerOrderUIElements) {
    MenuOptionUIElement* l = line.Get();
    if (l && l->gameObject()->activeSelf() && !l->IsMarked() && l->ProductId() == productId) {
      l->Mark();
      break;
    }
  }
  if (eng::ui::ScrollRect* s = _scrollRectCustomerOrderUIElements.Get()) s->SetVerticalNormalizedPosition(0);
}

void CashierWorldUIManager::UnmarkAllCustomersOrderProduct() {
  for (auto& line : customerOrderUIElements)
    if (line) line->Unmark();
}

void CashierWorldUIManager::ShowCashCheckoutPanel() {
  SetShown(paymentPanel, false);
  SetShown(cashCheckoutPanel, true);
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  // Without a manager the panel is still switched on, but its texts keep what they last showed.
  // The payment and card screens write a total of 0 in that case.
  if (!m) return;
  SetText(paidValueText, checkout::AmountText(m->PaidCents()));
  SetText(correctPaymentText, checkout::MoneyText(m->TotalCents()));
  SetText(changeValueText, checkout::AmountText(m->DueChangeCents()));
  // The desk starts empty for each cash sale, so the figure and colour of the previous one are
  // overwritten.
  RefreshGivingValueOnCashCheckoutPanel(0);
}

void CashierWorldUIManager::ShowCardCheckoutPanel() {
  SetShown(paymentPanel, false);
  SetShown(cardCheckoutPanel, true);
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  SetText(correctPaymentForCardText, checkout::MoneyText(m ? m->TotalCents() : 0));
}

// The payment panel was already switched off when either of these came on, so after this call the
// register can be blank until another screen is shown.
void CashierWorldUIManager::HideCheckoutPanels() {
  SetShown(cashCheckoutPanel, false);
  SetShown(cardCheckoutPanel, false);
}

void CashierWorldUIManager::RefreshGivingValueOnCashCheckoutPanel(int64_t onDeskCents) {
  eng::ui::Text* t = givingValueText.Get();
  if (!t) return;
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  // With no current order there is no due change to compare with, so the text falls back to zero
  // in the wrong colour.
  if (!m || !m->CurrentOrder()) {
    t->text = checkout::AmountText(0);
    t->color = givingValueWrongColor;
    return;
  }
  t->text = checkout::AmountText(onDeskCents);
  t->color = checkout::IsChangeRight(m->DueChangeCents(), onDeskCents) ? givingValueCorrectColor : givingValueWrongColor;
}

// Later steps of a sale are tested first, so if two panels are on at once the more advanced one is
// reported.
std::string CashierWorldUIManager::ShownScreen() const {
  if (Shown(cashCheckoutPanel)) return "cash";
  if (Shown(cardCheckoutPanel)) return "card";
  if (Shown(paymentPanel)) return "payment";
  if (Shown(customersOrderPanel)) return "order";
  if (Shown(idlePanel)) return "idle";
  return "";
}

}  // namespace game
