/*
 * Runs one sale at a time at a checkout desk, from the customer's order to the booked money, and
 * moves the player in and out of cashier mode. SetCurrentCustomer adopts or draws an order; stage_
 * then goes from Selecting through ShowingPayment to CashPayment or CardPayment. Completing,
 * declining and giving up all pass through EndSale, which resets the shared sale fields and
 * returns to Idle. The delayed steps are coroutines that carry a sale number, because their sale
 * may end while they wait. Cashier mode is separate from the sale: leaving it does not end one.
 */
#include "game/store/checkout/CashierGameplayManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/PrefStore.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/tween/Tween.h"
#include "engine/ui/JoystickWidget.h"
#include "game/characters/CharacterLine.h"
#include "game/core/DataManager.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/core/LevelController.h"
#include "game/core/Money.h"
#include "game/customers/Customer.h"
#include "game/player/Player.h"
#include "game/progression/DayEndManager.h"
#include "game/services/AudioManager.h"
#include "game/store/CashierSpot.h"
#include "game/store/checkout/CashierDesk.h"
#include "game/store/checkout/CashierMarketManager.h"
#include "game/store/checkout/CashierUIManager.h"
#include "game/store/checkout/CashierWorldUIManager.h"
#include "game/store/checkout/CheckoutMoney.h"
#include "game/store/checkout/PaymentGames.h"
#include "game/store/checkout/TrayAccess.h"

namespace game {
REGISTER_COMPONENT(CashierGameplayManager)

namespace {
// Name under which the count is stored; with another name the count would start again from 0.
constexpr const char* kCheckoutCountKey = "TotalCheckoutCount";

AudioManager* Audio() { return GameManager::HasInstance() ? GameManager::Instance()->audioManager.Get() : nullptr; }

// A catalog order can be served when it is unlocked and each of its products lies on a shelf.
bool IsOnSomeShelf(const ProductData* product) {
  LevelController* level = LevelController::Current();
  // No level or a null record counts as not on a shelf, which rules the whole order out in
  // CreateNewOrder.
  if (!level || !product) return false;
  for (auto& shelf : level->productsShelves)
    if (shelf && tray_access::Holds(shelf.Get(), product)) return true;
  return false;
}
}  // namespace

const char* CheckoutStageName(CheckoutStage stage) {
  switch (stage) {
    case CheckoutStage::Idle: return "Idle";
    case CheckoutStage::Selecting: return "Selecting";
    case CheckoutStage::ShowingPayment: return "ShowingPayment";
    case CheckoutStage::CashPayment: return "CashPayment";
    case CheckoutStage::CardPayment: return "CardPayment";
  }
  return "";
}

void CashierGameplayManager::Fields(eng::FieldVisitor& v) {
  v("worldUIManager", worldUIManager)("uiManager", uiManager)("virtualCameraObject", virtualCameraObject)(
      "player", player)("exitPoint", exitPoint)("cashCheckoutManager", cashCheckoutManager)(
      "cardCheckoutManager", cardCheckoutManager)("cashierWorker", cashierWorker)(
      "cashierWorkerModelRenderers", cashierWorkerModelRenderers)("cashierMarketManager", cashierMarketManager)(
      "messageBubbleList", messageBubbleList)("paymentKinds", paymentKinds);
}

int CashierGameplayManager::TotalCheckoutCount() { return eng::data::Prefs().GetInt(kCheckoutCountKey, 0); }
void CashierGameplayManager::SetTotalCheckoutCount(int count) { eng::data::Prefs().SetInt(kCheckoutCountKey, count); }

float CashierGameplayManager::PaidValue() const { return money::FromCents(paidCents_); }
float CashierGameplayManager::PaymentValue() const { return money::FromCents(totalCents_); }

// Tests the whole hierarchy, so a worker under an inactive parent counts as absent. Hiding only
// its renderers, as cashier mode does, leaves this true.
bool CashierGameplayManager::IsCashierWorkerActive() const {
  const eng::GameObject* w = cashierWorker.Get();
  return w && w->activeInHierarchy();
}

Player* CashierGameplayManager::ThePlayer() {
  // Looked up on first use and again whenever the stored reference has become empty.
  if (!player) player = Player::Current();
  return player.Get();
}

void CashierGameplayManager::Initialize(CashierSpot* spot) {
  // Set before the parts are initialized, as they are handed this manager and may ask it for its
  // spot.
  _cashierSpot = spot;
  if (GlobalCatalogManager* catalog = GlobalCatalogManager::Instance()) {
    _productDatas = catalog->ProductDatas;
    _orderDatas = catalog->CustomerOrderDatas;
  }
  if (CashierWorldUIManager* w = worldUIManager.Get()) w->Initialize(this);
  if (CashierUIManager* ui = uiManager.Get()) {
    ui->Initialize(this);
    ui->Show(false);
  }
  if (CashCheckoutManager* cash = cashCheckoutManager.Get()) cash->Initialize(this);
  if (CardCheckoutManager* card = cardCheckoutManager.Get()) card->Initialize(this);
  if (CashierMarketManager* tray = cashierMarketManager.Get()) tray->Initialize(this);
  // Camera and overlay start switched off to match inCashierMode_ being false.
  if (eng::GameObject* cam = virtualCameraObject.Get()) cam->SetActive(false);
  inCashierMode_ = false;
}

void CashierGameplayManager::Update() {
  // A customer that went without the desk being told (destroyed) ends its sale.
  if (stage_ != CheckoutStage::Idle && !_currentCustomer) EndSale();
}

// ---- cashier mode ---------------------------------------------------------------------------------

void CashierGameplayManager::SwitchToCashierMode() {
  // This method also runs again during the mode, when a customer arrives, to refresh the panels.
  // Moving the player and hiding the joystick belong to the first entry only.
  const bool entering = !inCashierMode_;
  if (eng::GameObject* bubbles = messageBubbleList.Get()) bubbles->SetActive(false);
  if (eng::GameObject* cam = virtualCameraObject.Get()) cam->SetActive(true);
  if (Player* p = ThePlayer()) {
    // The body waits behind the counter, out of the customers' way, while the desk camera serves.
    if (entering && exitPoint) p->transform()->SetPositionAndRotation(exitPoint->position(), exitPoint->rotation());
    p->SetIsCanMove(false);
  }
  inCashierMode_ = true;
  if (CashierUIManager* ui = uiManager.Get()) {
    ui->Show(true);
    ui->MenuSelectOptionsRefresh();
  }
  SetWorkerModelShown(false);
  // The movement joystick has nothing to move meanwhile; the desk's panels take its place.
  if (entering)
    if (eng::ui::JoystickWidget* joy = FindMovementJoystick(); joy && joy->gameObject()->activeSelf()) {
      // Remembered only when it was showing, so quitting brings back a joystick this mode hid and
      // not one that was already off.
      hiddenJoystick_ = joy->gameObject();
      joy->gameObject()->SetActive(false);
    }
  if (CashierMarketManager* tray = cashierMarketManager.Get()) tray->PlayerEnteredCashierMode();
  RefreshNotice();
}

void CashierGameplayManager::QuitFromCashierMode() {
  // Without this, a stray call would move the player to the exit point and give movement back
  // although the mode was never entered.
  if (!inCashierMode_) return;
  if (eng::GameObject* bubbles = messageBubbleList.Get()) bubbles->SetActive(true);
  Player* p = ThePlayer();
  if (p && exitPoint) p->transform()->SetPositionAndRotation(exitPoint->position(), exitPoint->rotation());
  if (eng::GameObject* cam = virtualCameraObject.Get()) cam->SetActive(false);
  if (p) p->SetIsCanMove(true);
  inCashierMode_ = false;
  if (CashierUIManager* ui = uiManager.Get()) ui->Show(false);
  SetWorkerModelShown(true);
  if (eng::GameObject* joy = hiddenJoystick_.Get()) joy->SetActive(true);
  // Forgotten after use, so a later quit cannot show a joystick hidden by something else.
  hiddenJoystick_.Reset();
  if (CashierMarketManager* tray = cashierMarketManager.Get()) tray->PlayerQuitedCashierMode();
}

void CashierGameplayManager::SetWorkerModelShown(bool shown) {
  // An assigned renderer list takes precedence. Otherwise every mesh renderer below the worker is
  // switched, inactive children included. The worker object itself stays active, so it still
  // counts as present at the desk.
  if (!cashierWorkerModelRenderers.empty()) {
    for (auto& r : cashierWorkerModelRenderers)
      if (r) r->SetEnabled(shown);
    return;
  }
  if (eng::GameObject* w = cashierWorker.Get())
    for (auto* r : w->GetComponentsInChildren<eng::MeshRenderer>(true)) r->SetEnabled(shown);
}

void CashierGameplayManager::RefreshNotice() {
  CashierSpot* spot = _cashierSpot.Get();
  // The queue decides by its own rule; a spot with no line, or with another kind of line, just
  // gets the notice hidden.
  if (auto* line = spot ? dynamic_cast<CashierLine*>(spot->Line()) : nullptr) line->RefreshNoMoreCustomerNotice();
  else if (CashierUIManager* ui = uiManager.Get()) ui->ChangeStatusOfNoMoreCustomerInfoObject(false);
}

// ---- the sequence -------------------------------------------------------------------------------

void CashierGameplayManager::SetCurrentCustomer(Customer* customer) {
  if (customer && customer == _currentCustomer.Get()) {
    // Already served here (it came back to its place): the sale goes on as it is.
    if (inCashierMode_) SwitchToCashierMode();
    return;
  }
  // An unfinished sale is closed without booking anything. The stage is tested as well because the
  // previous customer may have been destroyed, leaving an empty reference and a stage that is not
  // Idle.
  if (_currentCustomer || stage_ != CheckoutStage::Idle) EndSale();
  if (!customer) return;
  // Facing the desk from the first place (the line behaviour keeps it on its point).
  if (CashierSpot* spot = _cashierSpot.Get())
    if (CharacterLine* line = spot->Line())
      if (eng::Transform* first = line->FirstLinePoint()) {
        // A tween still running on the customer would work against this half-second turn.
        eng::tween::Tweens::Kill(customer->transform());
        eng::tween::Rotate(customer->transform(), first->rotation(), 0.5f);
      }
  _currentCustomer = customer;
  CustomerOrderData* order = customer->Order();
  // Only an order of another type than Default is taken over as it is; a customer with a Default
  // order, or with none, gets one drawn here.
  if (order && order->OrderType() != CustomerOrderTypes::Default) SetCurrentOrder(order);
  else CreateNewOrder();
  // Setting the order can end in GiveUp, which clears _currentCustomer, so the panels are
  // refreshed only if this customer is still being served.
  if (_currentCustomer.Get() == customer && inCashierMode_) SwitchToCashierMode();
}

void CashierGameplayManager::CreateNewOrder() {
  Customer* customer = _currentCustomer.Get();
  if (!customer) return;
  std::vector<CustomerOrderData*> candidates;
  for (const auto& ref : _orderDatas) {
    CustomerOrderData* o = ref.Get();
    // Locked and empty orders are never candidates at this point. One missing product is enough to
    // drop an order: with two products and only one on a shelf, all ends up false.
    if (!o || !o->IsUnlocked() || o->ProductDatas.empty()) continue;
    bool all = true;
    for (auto& p : o->ProductDatas) all = all && IsOnSomeShelf(p.Get());
    if (all) candidates.push_back(o);
  }
  if (candidates.empty()) {
    // When the shelves can serve nothing, stock is ignored. After the tutorial the first three
    // unlocked orders in catalog order are drawn from; during it the very first order is used,
    // unlocked or not. SetCurrentOrder then finds the missing products and marks the sale
    // declinable.
    if (DataManager::IsTutorialCompleted()) {
      for (const auto& ref : _orderDatas)
        if (CustomerOrderData* o = ref.Get(); o && o->IsUnlocked() && candidates.size() < 3) candidates.push_back(o);
    } else if (!_orderDatas.empty() && _orderDatas.front()) {
      candidates.push_back(_orderDatas.front().Get());
    }
  }
  CustomerOrderData* order = RandomItem(candidates);
  // With nothing to draw, the customer is sent off instead of holding up the desk.
  if (!order) {
    GiveUp(customer, "no order can be drawn from the catalog");
    return;
  }
  SetCurrentOrder(order);
}

void CashierGameplayManager::SetCurrentOrder(CustomerOrderData* order) {
  Customer* customer = _currentCustomer.Get();
  if (!customer) return;
  if (!order || order->ProductDatas.empty()) {
    GiveUp(customer, "its order holds nothing to pay for");
    return;
  }
  // A new number for each sale; a coroutine started for an earlier one holds a number that no
  // longer equals sale_.
  ++sale_;
  _currentOrder = order;
  // An order drawn at the desk becomes the customer's; a pooled one already is.
  if (customer->Order() != order && !customer->OrderFromPool()) customer->OrderData = order;
  orderType_ = order->OrderType();
  orderExperience_ = order->LevelExpGain();
  // The prices of this moment: a change of prices meanwhile does not reach this sale.
  items_.clear();
  // Turned on below by a single product that lies on no shelf.
  declinable_ = false;
  std::vector<double> prices;
  for (auto& ref : order->ProductDatas) {
    const ProductData* p = ref.Get();
    // Empty references are skipped, so items_ can be shorter than the order, or even empty, which
    // is checked after the loop.
    if (!p) continue;
    // The player may send the customer away when the shop has none of one of its items left.
    if (!IsOnSomeShelf(p)) declinable_ = true;
    items_.push_back({p->ID, p->DisplayName, p->DisplayIcon, p->Type, p->Template, double(p->SellPrice())});
    prices.push_back(items_.back().price);
  }
  if (items_.empty()) {
    GiveUp(customer, "its order holds nothing to pay for");
    return;
  }
  // Kept for the whole sale, so SumCents later applies the same multiplier as the total.
  incomeMultiplier_ = double(LevelController::CurrentIncomeMultiplier());
  totalCents_ = checkout::TotalCents(prices, incomeMultiplier_);
  switch (paymentKinds) {
    case PaymentKinds::CashOrCard: _isPaymentMethodCash = eng::Random::Range(0, 2) == 0; break;
    case PaymentKinds::CashOnly: _isPaymentMethodCash = true; break;
    case PaymentKinds::CardOnly: _isPaymentMethodCash = false; break;
  }
  const float extra = cashCheckoutManager ? cashCheckoutManager->RandomAdditionalPaymentValue() : 0.f;
  // The extra is clamped at zero, so the customer never hands over less than the total. A total of
  // 12.50 with 7.50 extra gives 1250 and 2000 cents, leaving 750 to give back. It is worked out
  // for card sales too, but booking a card payment uses the total alone.
  paidCents_ = totalCents_ + std::max<int64_t>(0, money::ToCents(extra));
  selectionDone_ = false;
  // Set before the panels open and before the automatic selection starts, as that routine stops in
  // any other stage.
  stage_ = CheckoutStage::Selecting;
  if (CashierWorldUIManager* w = worldUIManager.Get()) w->ShowCustomerOrderPanel();
  if (CashierUIManager* ui = uiManager.Get()) ui->ShowMenuSelectPanel();
  // An InteractionVisit order picks its own options and a Market order goes to the tray; other
  // types start nothing more here and wait for the selection to be reported.
  if (orderType_ == CustomerOrderTypes::InteractionVisit) {
    eng::StartRoutine(this, SelectMenuOptionsAutomatically(sale_));
  } else if (orderType_ == CustomerOrderTypes::Market) {
    if (CashierMarketManager* tray = cashierMarketManager.Get()) {
      tray->SetMarketOrder(items_, customer);
      if (inCashierMode_) tray->PlayerEnteredCashierMode();
    }
  }
}

eng::Routine CashierGameplayManager::SelectMenuOptionsAutomatically(uint64_t sale) {
  // Someone is at the desk when the player is in cashier mode or the worker is active. The test is
  // repeated for each item, so the selection pauses when both are gone.
  auto atDesk = [this] { return inCashierMode_ || IsCashierWorkerActive(); };
  while (SaleGoesOn(sale) && !atDesk()) co_await eng::NextFrame();
  // With somebody present throughout, three items are picked about 1.0, 1.5 and 2.0 seconds after
  // the start.
  co_await eng::WaitSeconds(1);
  const size_t count = items_.size();
  for (size_t i = 0; i < count; ++i) {
    while (SaleGoesOn(sale) && !atDesk()) co_await eng::NextFrame();
    // The sale may have ended during a wait, and EndSale empties items_, so this must come before
    // the index is used.
    if (!SaleGoesOn(sale) || stage_ != CheckoutStage::Selecting) co_return;
    // A copy, so the ID stays valid even if items_ changes during the call.
    const std::string id = items_[i].id;
    // Without an overlay there is nobody to report the end of the selection, so the last item does
    // it directly.
    if (CashierUIManager* ui = uiManager.Get()) ui->CashierMenuOptionSelected(id);
    else if (i + 1 == count) MenuOptionSelectingCompleted();
    co_await eng::WaitSeconds(0.5f);
  }
}

void CashierGameplayManager::MenuOptionSelectingCompleted() {
  // The stage stays Selecting for another half second, so selectionDone_ is what keeps a repeated
  // call from starting a second payment routine.
  if (!_currentCustomer || stage_ != CheckoutStage::Selecting || selectionDone_) return;
  // The restaurant path would hand a drawn order to the desk's service counter here; the shop
  // has no kitchen, and the customer is sent on to the counter when its sale is booked.
  selectionDone_ = true;
  eng::StartRoutine(this, ShowPaymentAfterSelection(sale_));
}

eng::Routine CashierGameplayManager::ShowPaymentAfterSelection(uint64_t sale) {
  co_await eng::WaitSeconds(0.5f);
  // Checked again after the wait, because the customer may have gone and a different sale may be
  // running.
  if (!SaleGoesOn(sale) || stage_ != CheckoutStage::Selecting) co_return;
  stage_ = CheckoutStage::ShowingPayment;
  if (CashierWorldUIManager* w = worldUIManager.Get()) w->ShowPaymentPanel();
  if (CashierUIManager* ui = uiManager.Get()) ui->ShowPaymentPanel(_currentCustomer.Get());
  // The customer's payment pose or action lasts until FinishPayment, called by
  // ContinueWithCheckout or, if the sale is cut short, by EndSale.
  _currentCustomer->DoPayment(_isPaymentMethodCash);
}

void CashierGameplayManager::ContinueWithCheckout() {
  Customer* customer = _currentCustomer.Get();
  // Both branches below change the stage, so a second call for the same sale is ignored.
  if (!customer || stage_ != CheckoutStage::ShowingPayment) return;
  customer->FinishPayment();
  if (_isPaymentMethodCash) ContinueWithCashCheckout();
  else ContinueWithCardCheckout();
}

void CashierGameplayManager::ContinueWithCashCheckout() {
  if (!_currentCustomer || !_currentOrder) return;
  stage_ = CheckoutStage::CashPayment;
  if (CashierUIManager* ui = uiManager.Get()) ui->ShowCashCheckoutPanel();
  if (CashierWorldUIManager* w = worldUIManager.Get()) w->ShowCashCheckoutPanel();
}

void CashierGameplayManager::ContinueWithCardCheckout() {
  if (!_currentCustomer || !_currentOrder) return;
  stage_ = CheckoutStage::CardPayment;
  if (CashierUIManager* ui = uiManager.Get()) ui->ShowCardCheckoutPanel();
  if (CashierWorldUIManager* w = worldUIManager.Get()) w->ShowCardCheckoutPanel();
}

void CashierGameplayManager::CompleteCheckout(float totalPaymentOnDesk) {
  // Converted once at the entry; all booking is done in whole cents.
  CompleteCheckoutCents(money::ToCents(totalPaymentOnDesk));
}

void CashierGameplayManager::CompleteCheckoutCents(int64_t changeOnDeskCents) {
  // A reference of its own, because EndSale resets _currentCustomer and the customer still has to
  // be sent on afterwards.
  eng::Ref<Customer> customer = _currentCustomer;
  if (!customer || !_currentOrder ||
      (stage_ != CheckoutStage::CashPayment && stage_ != CheckoutStage::CardPayment))
    return;
  if (AudioManager* audio = Audio()) audio->PlayCheckoutAudio();
  CheckoutReceipt r;
  r.customer = customer->gameObject()->name();
  r.orderType = orderType_;
  r.cash = stage_ == CheckoutStage::CashPayment;
  r.totalCents = totalCents_;
  // The shop's net follows the change actually laid out, not the change due. With 2000 received on
  // a total of 1250, change of 750 nets 1250 and change of 800 nets 1200. A card sale receives
  // exactly the total and gives no change.
  r.receivedCents = r.cash ? paidCents_ : totalCents_;
  r.changeCents = r.cash ? changeOnDeskCents : 0;
  r.netCents = r.receivedCents - r.changeCents;
  r.experience = orderExperience_;
  // Filled while items_ still holds the sale; EndSale clears the list.
  for (const CheckoutItem& item : items_) r.productIds.push_back(item.id);
  // One write each: the money in cents, the experience, the count.
  DataManager::AddCurrencyCents(r.netCents);
  DataManager::SetCurrentLevelExp(DataManager::CurrentLevelExp() + orderExperience_);
  if (DayEndManager* day = DayEndManager::Instance()) {
    // The day's gain gets the same net amount as the player's money, so the two agree for this
    // sale.
    day->IncreaseTotalGainCents(r.netCents);
    for (const CheckoutItem& item : items_) day->AddAProductAsSold(item.id, item.displayName, item.displayIcon);
  }
  r.checkoutCount = TotalCheckoutCount() + 1;
  SetTotalCheckoutCount(r.checkoutCount);
  eng::Log::Info("Checkout " + std::to_string(r.checkoutCount) + ": " + r.customer + " paid " +
                 checkout::MoneyText(r.totalCents) + (r.cash ? " in cash" : " by card") + ", the shop took " +
                 checkout::MoneyText(r.netCents));

  // The sale is over before the customer goes, so its leaving finds the desk already free.
  const CustomerOrderTypes type = orderType_;
  CashierMarketManager* tray = cashierMarketManager.Get();
  const bool market = type == CustomerOrderTypes::Market;
  // The tray hears of the completed order before EndSale clears it.
  if (market && tray) tray->OrderSequenceEnded(customer.Get());
  EndSale();
  // Uses the copy made before EndSale, which puts orderType_ back to Default; reading the field
  // here would send every customer to the service point.
  if (type == CustomerOrderTypes::Default) {
    CashierSpot* spot = _cashierSpot.Get();
    customer->MoveToServicePoint(spot ? spot->serviceSpot.Get() : nullptr);
  } else {
    customer->LeaveAfterCheckout();
  }
  // Comes last and passes the receipt, since the sale's own fields have been reset by now.
  OnCheckoutCompleted(r);
}

void CashierGameplayManager::DeclineOrder() {
  Customer* customer = _currentCustomer.Get();
  // Declining is possible only until the selection is complete; from then on the sale runs on
  // towards payment.
  if (!customer || stage_ != CheckoutStage::Selecting || selectionDone_) return;
  // EndSale clears _currentCustomer, so the customer is held here for the call that follows.
  eng::Ref<Customer> keep(customer);
  EndSale();
  keep->LeaveFromCashierLineAfterOrderDecline();
}

// The way out when no usable order exists. Nothing is booked, and _currentCustomer is empty on
// return, which callers must expect.
void CashierGameplayManager::GiveUp(Customer* customer, const std::string& why) {
  eng::Log::Warning("The checkout sends " + customer->gameObject()->name() + " away: " + why);
  eng::Ref<Customer> keep(customer);
  EndSale();
  keep->LeaveFromCashierLineAfterOrderDecline();
}

void CashierGameplayManager::EndSale() {
  // Raised here as well as at the start, so routines still waiting are outdated at once and not
  // only when the next customer comes.
  ++sale_;
  // A sale cut off while the customer is paying must finish that action first, while the reference
  // is still set.
  if (Customer* c = _currentCustomer.Get(); c && c->IsInPayingProcessNow()) c->FinishPayment();
  if (CashierMarketManager* tray = cashierMarketManager.Get()) tray->ClearTray();
  if (CashCheckoutManager* cash = cashCheckoutManager.Get()) cash->ResetAllMoneys();
  if (CardCheckoutManager* card = cardCheckoutManager.Get()) card->ResetInput();
  if (CashierWorldUIManager* w = worldUIManager.Get()) {
    w->HideCheckoutPanels();
    w->ShowIdlePanel();
  }
  _currentCustomer.Reset();
  _currentOrder = nullptr;
  items_.clear();
  totalCents_ = paidCents_ = 0;
  orderExperience_ = 0;
  orderType_ = CustomerOrderTypes::Default;
  selectionDone_ = false;
  declinable_ = false;
  stage_ = CheckoutStage::Idle;
  // Last, so the overlay reads the desk as idle (its hint waits for the next customer).
  if (CashierUIManager* ui = uiManager.Get()) ui->ResetForNextSale();
}

// Prices a list of product IDs for the current sale. An ID listed twice counts twice: with A at
// 2.00 and B at 3.50, the IDs A, A, B give the prices 2.00, 2.00 and 3.50, which are then totalled
// with the sale's multiplier.
int64_t CashierGameplayManager::SumCents(const std::vector<std::string>& ids) const {
  std::vector<double> prices;
  for (const std::string& id : ids) {
    double price = 0;
    bool found = false;
    for (const CheckoutItem& item : items_)
      if (item.id == id) {
        price = item.price;
        found = true;
        break;
      }
    // A product outside the order gets its present catalog price, while the order's own items keep
    // the price from the start of the sale. An ID the catalog does not know adds 0.
    if (!found)
      if (GlobalCatalogManager* catalog = GlobalCatalogManager::Instance())
        if (const ProductData* p = catalog->FindProduct(id)) price = double(p->SellPrice());
    prices.push_back(price);
  }
  return checkout::TotalCents(prices, incomeMultiplier_);
}

}  // namespace game
