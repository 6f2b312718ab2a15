#pragma once
// The cashier-mode overlay: the item menu (one page per product kind, entries made from a
// template), the running sum of the items selected, the payment button that floats over the
// customer's hand, the cash and card button panels, short warnings, the no-more-customers
// notice (with a leave button of its own, so the player is never kept at the desk), the leave
// button and the decline button, and a line telling the player what to do next.
//
// Items are selected here whichever way they come: a menu tap, a tray scan or the automatic
// selection. An order without a type must be picked in its order ("Wrong product!" otherwise);
// the others take any of their items. While such an order is served the menu's canvas group is
// on (it is authored not interactable: their items are scanned, not picked).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/CatalogRecords.h"

namespace eng {
class Camera;
namespace ui {
class Button;
class Canvas;
class Image;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace eng

namespace game {

class CashierGameplayManager;
class Customer;

class CashierUIManager : public eng::Component {
  TYPE_INFO(CashierUIManager, eng::Component)
 public:
  // The whole overlay, shown in cashier mode.
  eng::Ref<eng::GameObject> overlay;
  eng::Ref<eng::GameObject> menuSelectPanel;  // carries the menu's canvas group
  std::vector<eng::Ref<eng::GameObject>> menuSelectTypePanels;  // by ProductTypes value
  std::vector<eng::Ref<eng::Transform>> menuSelectTypePanelUIElementsListParents;
  std::vector<std::string> menuSelectTypeTitles;
  eng::Ref<eng::ui::Text> menuTitleText;
  eng::Ref<eng::ui::Text> menuPaymentText;
  std::string cashierMenuOptionUIElementTemplate = "CashierMenuOption";
  eng::Ref<eng::GameObject> backButtonObject;
  eng::Ref<eng::GameObject> paymentPanel;
  eng::Ref<eng::ui::RectTransform> paymentButtonRectTransform;
  eng::Ref<eng::ui::Text> paymentButtonText;
  eng::Ref<eng::GameObject> cashCheckoutPanel;
  eng::Ref<eng::GameObject> cardCheckoutPanel;
  // The figures the player needs under the cash and card buttons.
  eng::Ref<eng::ui::Text> cashInfoText;
  eng::Ref<eng::ui::Text> cardInfoText;
  // A warning is a copy of this template under warningParent, gone after warningSeconds.
  std::string warningInfoText = "CashierWarning";
  eng::Ref<eng::Transform> warningParent;
  float warningSeconds = 5;
  float warningSpacing = 84;  // canvas units between stacked warnings
  eng::Ref<eng::GameObject> noMoreCustomerInfoObject;
  eng::Ref<eng::ui::Button> exitButton;
  eng::Ref<eng::ui::Button> declineOrderButton;
  eng::Ref<eng::ui::Text> hintText;

  void Fields(eng::FieldVisitor& v) override;
  // The keyboard's shortcuts at the desk: Escape leaves, digits, point, Backspace and Enter work
  // the card keypad, Enter gives the change.
  void Update() override;
  void LateUpdate() override;

  void Initialize(CashierGameplayManager* manager);
  void Show(bool shown);
  bool IsShown() const;

  // The notice shows exactly when `status`, the leave button exactly when not.
  void ChangeStatusOfNoMoreCustomerInfoObject(bool status);
  void OnClickLeaveButton();

  // ---- the menu ---------------------------------------------------------------------------------
  void ShowMenuSelectPanel();
  void MenuSelectOptionsRefresh();
  // A product selected for the order at the desk (by its catalog ID).
  void CashierMenuOptionSelected(const std::string& productId);
  void OnClickCashierMenuOptionBack();
  void OnClickDeclineOrderButton();
  void HideMenu();
  bool IsMenuShown() const;
  // Index in the order of the item to select next; the items selected so far.
  int NextItemIndex() const { return _currentMenuSelectProductNo; }
  const std::vector<std::string>& SelectedProducts() const { return _selectedProductDatas; }
  const std::string& RunningSumText() const;

  // ---- paying -----------------------------------------------------------------------------------
  void ShowPaymentPanel(Customer* customer);
  void RefreshPaymentButtonPosition(Customer* customer);
  void OnClickContinueWithCheckout();
  void ShowCashCheckoutPanel();
  void ShowCardCheckoutPanel();
  void HideCheckoutPanels();
  // Back to nothing but the leave button and the notice (a sale ended).
  void ResetForNextSale();
  // The line under the cash buttons: what the customer gave, what is due, what is on the desk.
  void RefreshCashInfo(int64_t paidCents, int64_t totalCents, int64_t onDeskCents);
  void SetHint(const std::string& text);

  // ---- warnings ---------------------------------------------------------------------------------
  void ShowWarningInfo(const std::string& message);
  // The messages on screen now, oldest first.
  std::vector<std::string> ShownWarnings() const;

 private:
  void ShowPage(int index);
  void RefreshSum();
  void RefreshDeclineButton();
  void RefreshHint();

  eng::Ref<CashierGameplayManager> _cashierGameplayManager;
  eng::Ref<eng::Camera> _camera;
  eng::Ref<eng::ui::Canvas> _canvas;
  int _currentMenuSelectProductNo = 0;
  std::vector<std::string> _selectedProductDatas;
  std::vector<eng::Ref<eng::GameObject>> warnings_;
  std::string hint_;
};

// One entry of the menu: a product's icon, name and price; locked entries cannot be pressed.
class CashierMenuOption : public eng::Component {
  TYPE_INFO(CashierMenuOption, eng::Component)
 public:
  eng::Ref<eng::ui::Button> button;
  eng::Ref<eng::ui::Image> iconImage;
  eng::Ref<eng::ui::Text> nameText;
  eng::Ref<eng::ui::Text> priceText;
  eng::Ref<eng::GameObject> lockedGroup;

  void Fields(eng::FieldVisitor& v) override;
  void Initialize(const ProductData* product);
  // The nearest overlay above it takes the product.
  void OnClickButton();
  const std::string& ProductId() const { return productId_; }
  bool IsLocked() const { return locked_; }

 private:
  std::string productId_;
  bool locked_ = false;
};

// The colour a product is drawn in where the game shows it flat (menu icons, register lines).
eng::Color ProductIconColor(ProductTypes type, const std::string& id);

}  // namespace game
