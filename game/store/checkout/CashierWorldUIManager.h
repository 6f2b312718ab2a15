#pragma once
// The register's screens, world-space canvases on the cash register facing the cashier: idle,
// the order list (one line per item, ticked as it is selected), the total, the cash screen
// (handed over, total, change due, change on the desk in the right or wrong colour) and the
// card screen (the total). Every figure reads in whole cents ("$14.50", "$1234.50").
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng::ui {
class Image;
class ScrollRect;
class Text;
}  // namespace eng::ui

namespace game {

class CashierGameplayManager;
struct CheckoutItem;

// One line of the register's order list.
class MenuOptionUIElement : public eng::Component {
  TYPE_INFO(MenuOptionUIElement, eng::Component)
 public:
  eng::Ref<eng::ui::Text> nameText;
  eng::Ref<eng::ui::Image> iconImage;
  eng::Ref<eng::GameObject> markIconObject;  // the tick

  void Fields(eng::FieldVisitor& v) override;
  void Initialize(const CheckoutItem& item);
  void Mark();
  void Unmark();
  bool IsMarked() const { return _isMarked; }
  const std::string& ProductId() const { return productId_; }

 private:
  std::string productId_;
  bool _isMarked = false;
};

class CashierWorldUIManager : public eng::Component {
  TYPE_INFO(CashierWorldUIManager, eng::Component)
 public:
  eng::Ref<eng::GameObject> idlePanel;
  eng::Ref<eng::GameObject> customersOrderPanel;
  eng::Ref<eng::Transform> customerOrderUIElementsParent;
  std::vector<eng::Ref<MenuOptionUIElement>> customerOrderUIElements;
  eng::Ref<eng::GameObject> paymentPanel;
  eng::Ref<eng::ui::Text> paymentText;
  eng::Ref<eng::GameObject> cashCheckoutPanel;
  eng::Ref<eng::ui::Text> paidValueText, correctPaymentText, changeValueText, givingValueText;
  eng::Color givingValueCorrectColor{0.45f, 0.9f, 0.45f, 1};
  eng::Color givingValueWrongColor{1, 0.45f, 0.4f, 1};
  eng::Ref<eng::GameObject> cardCheckoutPanel;
  eng::Ref<eng::ui::Text> correctPaymentForCardText;

  void Fields(eng::FieldVisitor& v) override;
  void Initialize(CashierGameplayManager* manager);

  void ShowIdlePanel();
  void ShowCustomerOrderPanel();
  void ShowPaymentPanel();
  // Ticks the first line not yet ticked that shows the product.
  void MarkCustomersOrderProduct(const std::string& productId);
  void UnmarkAllCustomersOrderProduct();
  void ShowCashCheckoutPanel();
  void ShowCardCheckoutPanel();
  void HideCheckoutPanels();
  // The change on the desk, right or wrong against what is due.
  void RefreshGivingValueOnCashCheckoutPanel(int64_t onDeskCents);
  // Which screen shows ("idle", "order", "payment", "cash", "card"; "" when none).
  std::string ShownScreen() const;

 private:
  eng::Ref<CashierGameplayManager> _cashierGameplayManager;
  eng::Ref<eng::ui::ScrollRect> _scrollRectCustomerOrderUIElements;
};

}  // namespace game
