#pragma once
// The checkout desk's state and its sequence, one per desk (CashierSpot):
//
//   idle -> an order is set for the customer at the counter (its items frozen: IDs, names and
//   prices of this moment, the total rounded to the cent once) -> the items are selected (the
//   player scans the tray's products, picks them from the menu, or they are ticked by
//   themselves) -> 0.5 s later the customer holds out cash or a card -> the player takes it
//   (the payment button) -> the cash or card mini-game -> CompleteCheckout books the money
//   (whole cents), the experience, the day's figures and the checkout count, and sends the
//   customer home -> idle.
//
// A sale ends in exactly one of two ways: completed (booked once), or ended without booking
// when the customer leaves the counter any other way (declined, no order to be drawn, an order
// with nothing in it, sent off by something else). Either way the tray, the money on the desk,
// the keypad and both screens are cleared, and the timed steps of that sale stop.
//
// The player works the desk in cashier mode (the desk camera, the overlay, the player frozen);
// entering and leaving it at any point changes nothing of the sale. A cashier worker can run
// the same sequence while the player is not at the desk (InteractWithCashierSpotBehaviour).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"
#include "game/core/CatalogRecords.h"

namespace eng {
class MeshRenderer;
}

namespace game {

class CashierSpot;
class CashierUIManager;
class CashierWorldUIManager;
class CashCheckoutManager;
class CardCheckoutManager;
class CashierMarketManager;
class Customer;
class Player;

// One item of the order at the desk, as it was when the order was set.
struct CheckoutItem {
  std::string id;
  std::string displayName;
  std::string displayIcon;
  ProductTypes type = ProductTypes::ToiletPaper;
  std::string productTemplate;  // the product object of a shelf product
  double price = 0;             // sell price times its factor, before the income multiplier
};

// What a completed sale booked (the day report and the tests read it).
struct CheckoutReceipt {
  std::string customer;
  CustomerOrderTypes orderType = CustomerOrderTypes::Market;
  std::vector<std::string> productIds;
  bool cash = true;
  int64_t totalCents = 0;     // the order's total
  int64_t receivedCents = 0;  // handed over (cash) or charged (card)
  int64_t changeCents = 0;    // counted onto the desk
  int64_t netCents = 0;       // received less change: what the money changed by (before the floor at 0)
  float experience = 0;
  int checkoutCount = 0;      // the count after this sale
};

enum class CheckoutStage { Idle, Selecting, ShowingPayment, CashPayment, CardPayment };
// How customers at a desk pay: either way (one in two pays cash), or always one way (a desk for
// teaching one of the games).
enum class PaymentKinds { CashOrCard, CashOnly, CardOnly };
const char* CheckoutStageName(CheckoutStage stage);

class CashierGameplayManager : public eng::Component {
  TYPE_INFO(CashierGameplayManager, eng::Component)
 public:
  eng::Ref<CashierWorldUIManager> worldUIManager;
  eng::Ref<CashierUIManager> uiManager;
  // The desk camera: active exactly while the player is in cashier mode.
  eng::Ref<eng::GameObject> virtualCameraObject;
  eng::Ref<Player> player;  // the level's player when unset
  eng::Ref<eng::Transform> exitPoint;
  eng::Ref<CashCheckoutManager> cashCheckoutManager;
  eng::Ref<CardCheckoutManager> cardCheckoutManager;
  eng::Ref<eng::GameObject> cashierWorker;
  // The worker's visible model, hidden while the player serves (empty: every renderer under
  // cashierWorker).
  std::vector<eng::Ref<eng::MeshRenderer>> cashierWorkerModelRenderers;
  eng::Ref<CashierMarketManager> cashierMarketManager;
  // The HUD's list of complaint bubbles, hidden in cashier mode.
  eng::Ref<eng::GameObject> messageBubbleList;
  PaymentKinds paymentKinds = PaymentKinds::CashOrCard;

  // After each completed sale, with what it booked.
  eng::Event<const CheckoutReceipt&> OnCheckoutCompleted;

  void Fields(eng::FieldVisitor& v) override;
  void Update() override;

  // The spot, the screens and the mini-games; the overlay hidden, the register idle.
  void Initialize(CashierSpot* spot);

  // ---- cashier mode ---------------------------------------------------------------------------
  // The player at the desk: the desk camera, the overlay with its menu, the player frozen, the
  // worker's model hidden, the tray's products tappable. Again while in it: a refresh.
  void SwitchToCashierMode();
  // Back on the floor at exitPoint; the sale stays as it is.
  void QuitFromCashierMode();
  bool IsPlayerInCashierMode() const { return inCashierMode_; }
  bool IsCashierWorkerActive() const;

  // ---- the sequence ---------------------------------------------------------------------------
  // The customer standing first in the line (the line behaviour calls it through the spot), or
  // none: the customer at the counter has left it. The customer already at the counter only
  // refreshes cashier mode.
  void SetCurrentCustomer(Customer* customer);
  // A catalog order for a customer without one; none to draw sends the customer away.
  void CreateNewOrder();
  // Freezes the order's items and total, draws cash or card and the cash handed over, shows
  // the order on the register and the menu in the overlay. An order with no items sends the
  // customer away.
  void SetCurrentOrder(CustomerOrderData* order);
  // Every item selected: 0.5 s later the customer holds out the payment.
  void MenuOptionSelectingCompleted();
  // The payment was taken (the payment button, or the worker): on to the cash or card game.
  void ContinueWithCheckout();
  void ContinueWithCashCheckout();
  void ContinueWithCardCheckout();
  // Books the sale: `totalPaymentOnDesk` is the change put on the desk (0 for a card and for
  // the worker). Does nothing unless a payment game is open for a customer at the counter.
  void CompleteCheckout(float totalPaymentOnDesk);
  void CompleteCheckoutCents(int64_t changeOnDeskCents);
  // The overlay's decline: the customer goes home, nothing is booked. Only while the items are
  // being selected (not once the last one is).
  void DeclineOrder();

  // ---- what it holds --------------------------------------------------------------------------
  CashierSpot* Spot() const { return _cashierSpot.Get(); }
  CashierWorldUIManager* WorldUIManager() const { return worldUIManager.Get(); }
  CashierUIManager* UIManager() const { return uiManager.Get(); }
  const std::vector<eng::RecordRef<ProductData>>& ProductDatas() const { return _productDatas; }
  Customer* CurrentCustomer() const { return _currentCustomer.Get(); }
  CustomerOrderData* CurrentOrder() const { return _currentOrder.Get(); }
  CheckoutStage Stage() const { return stage_; }
  bool IsPaymentMethodCash() const { return _isPaymentMethodCash; }
  // The cash the customer hands over (cash payments).
  float PaidValue() const;
  int64_t PaidCents() const { return paidCents_; }
  // The order's items and total as frozen when it was set.
  const std::vector<CheckoutItem>& Items() const { return items_; }
  int64_t TotalCents() const { return totalCents_; }
  float PaymentValue() const;
  // Some item of the order lies on no shelf of the shop (the decline button shows).
  bool CanDecline() const { return declinable_; }
  // The change the cash payment is due.
  int64_t DueChangeCents() const { return paidCents_ - totalCents_; }
  // Sum of the prices of `ids` (in the order or the catalog) times the order's multiplier, to the
  // cent: the overlay's running sum.
  int64_t SumCents(const std::vector<std::string>& ids) const;

  // Completed checkouts over the whole game (stored as "TotalCheckoutCount").
  static int TotalCheckoutCount();
  static void SetTotalCheckoutCount(int count);

 private:
  void EndSale();
  void GiveUp(Customer* customer, const std::string& why);
  void SetWorkerModelShown(bool shown);
  void RefreshNotice();
  Player* ThePlayer();
  eng::Routine SelectMenuOptionsAutomatically(uint64_t sale);
  eng::Routine ShowPaymentAfterSelection(uint64_t sale);
  bool SaleGoesOn(uint64_t sale) const { return sale == sale_ && _currentCustomer; }

  eng::Ref<CashierSpot> _cashierSpot;
  std::vector<eng::RecordRef<ProductData>> _productDatas;
  std::vector<eng::RecordRef<CustomerOrderData>> _orderDatas;
  bool _isPaymentMethodCash = true;
  int64_t paidCents_ = 0;
  eng::Ref<Customer> _currentCustomer;
  eng::RecordRef<CustomerOrderData> _currentOrder;
  CustomerOrderTypes orderType_ = CustomerOrderTypes::Default;
  float orderExperience_ = 0;
  std::vector<CheckoutItem> items_;
  double incomeMultiplier_ = 1;
  int64_t totalCents_ = 0;
  CheckoutStage stage_ = CheckoutStage::Idle;
  uint64_t sale_ = 0;  // changes with every order set and every sale's end
  bool inCashierMode_ = false;
  eng::Ref<eng::GameObject> hiddenJoystick_;  // put away while the player serves
  bool selectionDone_ = false;
  bool declinable_ = false;
};

}  // namespace game
