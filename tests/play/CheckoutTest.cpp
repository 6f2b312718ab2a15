// The checkout in the real shop, worked through the game's own input: the player walks to the
// desk and uses it, customers come to the counter, the items are scanned or ticked, the
// customer pays cash (change counted onto the desk by tapping bills and coins) or by card (the
// amount typed on the keypad), and the money, the experience and the checkout count change by
// exactly what the sale books.
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "CheckoutSupport.h"
#include "ShelfStocking.h"
#include "engine/data/Prefab.h"
#include "game/furniture/Furniture.h"
#include "game/store/checkout/CheckoutMoney.h"
#include "game/store/checkout/InteractWithCashierSpotBehaviour.h"

namespace {

using eng::Vec3;
using game::CheckoutStage;
using game::CustomerOrderTypes;

constexpr float kExperience = 5;  // what each of the test customers' orders gives

// What an order of these products costs at the shop's prices and multiplier, worked out here
// from the records: their prices summed, times the multiplier, to the nearest cent.
int64_t ExpectedTotal(const std::vector<game::ProductData*>& products, double multiplier) {
  double sum = 0;
  for (auto* p : products) sum += double(p->sellPrice) * double(p->SellPriceMultiplier);
  return std::llround(sum * multiplier * 100);
}

// The player walks to the desk and works it; with nobody waiting the notice shows with a way
// out of its own, a customer in the line brings the leave button back, and leaving puts the
// player on the floor at the exit point, free to move.
TEST_F(CheckoutLevel, ThePlayerWalksToTheDeskWorksItAndIsNeverKeptThere) {
  EXPECT_FALSE(Dumped()["cashierMode"].get<bool>());
  const Vec3 start = player->transform()->position();
  WalkToTheDeskAndUseIt();
  ASSERT_TRUE(desk->IsPlayerInCashierMode()) << "the player at " << player->transform()->position().x << ", "
                                             << player->transform()->position().z << " came from " << start.x;
  EXPECT_TRUE(Dumped()["cashierMode"].get<bool>());
  EXPECT_FALSE(player->IsCanMove());
  EXPECT_TRUE(desk->virtualCameraObject->activeSelf());
  EXPECT_TRUE(CanPress("NoMoreCustomers/LeaveButton"));
  EXPECT_FALSE(CanPress("ExitButton"));

  game::Customer* c = Send({"paper_everyday"}, CustomerOrderTypes::InteractionVisit);
  ASSERT_TRUE(Play([&] { return !spot->Line()->charactersAssignedToLine.empty(); }, 5));
  EXPECT_FALSE(CanPress("NoMoreCustomers/LeaveButton"));
  EXPECT_TRUE(CanPress("ExitButton"));
  ASSERT_TRUE(UntilAtCounter(c));

  ASSERT_TRUE(PressOverlay("ExitButton"));
  EXPECT_FALSE(desk->IsPlayerInCashierMode());
  EXPECT_FALSE(Dumped()["cashierMode"].get<bool>());
  EXPECT_TRUE(player->IsCanMove());
  EXPECT_FALSE(desk->virtualCameraObject->activeSelf());
  EXPECT_FALSE(ui->IsShown());
  EXPECT_LT(people::Horizontal(player->transform()->position(), desk->exitPoint->position()), 0.05f);

  // Back again, and out through the notice once the last customer is gone.
  WalkToTheDeskAndUseIt();
  ASSERT_TRUE(desk->IsPlayerInCashierMode());
  c->LeaveFromCashierLineAfterOrderDecline();
  Step();
  ASSERT_TRUE(CanPress("NoMoreCustomers/LeaveButton"));
  ASSERT_TRUE(PressOverlay("NoMoreCustomers/LeaveButton"));
  EXPECT_FALSE(desk->IsPlayerInCashierMode());
  EXPECT_TRUE(player->IsCanMove());
}

// Cash: the customer hands over more than the total; change short of what is due is refused,
// so is change more than a quarter over; the desk can be cleared; a quarter over is taken and
// the shop keeps what it was given less the change.
TEST_F(CheckoutLevel, CashChangeIsCountedOntoTheDeskByTappingBillsAndCoins) {
  desk->paymentKinds = game::PaymentKinds::CashOnly;
  WalkToTheDeskAndUseIt();
  const std::vector<std::string> ids = {"paper_everyday", "soap_meadow"};
  game::Customer* c = Send(ids, CustomerOrderTypes::InteractionVisit);
  ASSERT_TRUE(UntilAtCounter(c));
  ASSERT_TRUE(UntilStage(CheckoutStage::ShowingPayment));
  EXPECT_TRUE(c->IsInPayingProcessNow());
  EXPECT_TRUE(c->cashGroup->activeSelf());
  // The payment button floats over the customer's hand.
  Step();
  const eng::render::Rect button = ui->paymentButtonRectTransform->ScreenRect();
  const eng::Vec2 hand = OnScreen(c->PaymentExtendPoint()->position());
  EXPECT_NEAR(button.x + button.w / 2, hand.x, 2.f);
  EXPECT_NEAR(button.y + button.h / 2, hand.y, 2.f);

  const int64_t total = ExpectedTotal(Products(ids), 1);
  ASSERT_EQ(desk->TotalCents(), total);
  const int64_t due = desk->DueChangeCents();
  ASSERT_GT(due, 0);
  const int64_t money = game::DataManager::CurrencyCents();
  const float exp = game::DataManager::CurrentLevelExp();
  const int count = game::CashierGameplayManager::TotalCheckoutCount();
  ASSERT_TRUE(PressOverlay("PaymentButton"));
  ASSERT_EQ(desk->Stage(), CheckoutStage::CashPayment);
  EXPECT_EQ(screen->ShownScreen(), "cash");
  EXPECT_FALSE(c->IsInPayingProcessNow());

  auto refused = [&](int64_t given, const char* what) {
    SCOPED_TRACE(what);
    CountOut(given);
    EXPECT_EQ(cash->TotalOnDeskCents(), given);
    const size_t pile = cash->MoneyOnDesk().size();
    ASSERT_TRUE(PressOverlay("CashPanel/GiveButton"));
    EXPECT_EQ(ui->ShownWarnings().back(), "Change value is not correct!");
    EXPECT_EQ(desk->Stage(), CheckoutStage::CashPayment);
    EXPECT_EQ(game::DataManager::CurrencyCents(), money);
    EXPECT_EQ(cash->MoneyOnDesk().size(), pile) << "the pile stays to be added to";
    ASSERT_TRUE(PressOverlay("CashPanel/ClearButton"));
    EXPECT_EQ(cash->TotalOnDeskCents(), 0);
    EXPECT_TRUE(cash->MoneyOnDesk().empty());
  };
  refused(due - 2, "two cents short");
  refused(due + 26, "more than a quarter over");

  // The register tells the change on the desk right (its colour) within a cent of what is due; a
  // quarter over is shown as wrong there, yet taken.
  CountOut(due);
  EXPECT_EQ(screen->givingValueText->text, game::checkout::AmountText(due));
  EXPECT_EQ(screen->givingValueText->color, screen->givingValueCorrectColor);
  CountOut(25);
  EXPECT_EQ(screen->givingValueText->color, screen->givingValueWrongColor);
  // Each piece lands 7.5 mm above the one before it.
  PlayFor(0.6);
  const auto& pile = cash->MoneyOnDesk();
  ASSERT_GE(pile.size(), 2u);
  const float base = cash->deskPoint->position().y;
  for (size_t i = 0; i < pile.size(); ++i)
    EXPECT_NEAR(pile[i]->transform()->position().y, base + 0.0075f * float(i), 1e-4f) << "piece " << i;
  ASSERT_TRUE(PressOverlay("CashPanel/GiveButton"));
  EXPECT_EQ(desk->Stage(), CheckoutStage::Idle);
  EXPECT_EQ(game::DataManager::CurrencyCents(), money + total - 25);
  EXPECT_FLOAT_EQ(game::DataManager::CurrentLevelExp(), exp + kExperience);
  EXPECT_EQ(game::CashierGameplayManager::TotalCheckoutCount(), count + 1);
  Step();
  EXPECT_TRUE(cash->MoneyOnDesk().empty());
  EXPECT_EQ(screen->givingValueText->text, "0.00");
  EXPECT_EQ(screen->ShownScreen(), "idle");
  EXPECT_EQ(ui->hintText->text, "Waiting for the next customer");
  EXPECT_TRUE(c->GetBehaviourManager()->IsBehaviourActive("LeaveFromBuildingBehaviour"));
  EXPECT_FALSE(spot->Line()->IsCharacterInLine(c));
}

// Card: the total to type is shown with every cent, however large; a wrong amount is refused
// and stays for correction, a lone point is cleared without a word, the right one is booked.
struct CardCase {
  const char* name;
  const char* soapFactor;  // the soap's sell price factor
  std::vector<std::string> ids;
};

class CheckoutCard : public CheckoutLevel, public ::testing::WithParamInterface<CardCase> {
 protected:
  void AdjustShop(eng::AppOptions& o) override {
    o.sets.push_back({"soap_meadow_SavedSellPriceMultiplier:float", GetParam().soapFactor});
  }
};

TEST_P(CheckoutCard, TheTotalIsTypedOnTheKeypad) {
  desk->paymentKinds = game::PaymentKinds::CardOnly;
  WalkToTheDeskAndUseIt();
  game::Customer* c = Send(GetParam().ids, CustomerOrderTypes::InteractionVisit);
  ASSERT_TRUE(UntilAtCounter(c));
  ASSERT_TRUE(UntilStage(CheckoutStage::ShowingPayment));
  EXPECT_TRUE(c->cardGroup->activeSelf());
  const int64_t total = ExpectedTotal(Products(GetParam().ids), 1);
  ASSERT_EQ(desk->TotalCents(), total);
  const int64_t money = game::DataManager::CurrencyCents();
  const int count = game::CashierGameplayManager::TotalCheckoutCount();
  ASSERT_TRUE(PressOverlay("PaymentButton"));
  ASSERT_EQ(desk->Stage(), CheckoutStage::CardPayment);
  const std::string amount = game::checkout::AmountText(total);
  EXPECT_EQ(ui->cardInfoText->text, "Charge $" + amount);
  EXPECT_EQ(screen->correctPaymentForCardText->text, "$" + amount);

  Type(game::checkout::AmountText(total + 1));
  ASSERT_TRUE(PressOverlay("CardPanel/ChargeButton"));
  EXPECT_EQ(ui->ShownWarnings().back(), "Input value is not correct!");
  EXPECT_EQ(card->Input(), game::checkout::AmountText(total + 1));
  EXPECT_EQ(game::DataManager::CurrencyCents(), money);
  for (size_t i = 0; i < amount.size(); ++i) PressOverlay("CardPanel/Keys/KeyDelete");
  EXPECT_EQ(card->Input(), "");
  Type(".");
  const size_t warnings = ui->ShownWarnings().size();
  ASSERT_TRUE(PressOverlay("CardPanel/ChargeButton"));
  EXPECT_EQ(card->Input(), "");
  EXPECT_EQ(ui->ShownWarnings().size(), warnings);
  EXPECT_EQ(desk->Stage(), CheckoutStage::CardPayment);

  Type(amount);
  ASSERT_TRUE(PressOverlay("CardPanel/ChargeButton"));
  EXPECT_EQ(desk->Stage(), CheckoutStage::Idle);
  EXPECT_EQ(game::DataManager::CurrencyCents(), money + total);
  EXPECT_EQ(game::CashierGameplayManager::TotalCheckoutCount(), count + 1);
  EXPECT_EQ(card->Input(), "");
}

INSTANTIATE_TEST_SUITE_P(Shop, CheckoutCard,
                         ::testing::Values(CardCase{"SmallOrder", "1", {"paper_everyday", "soap_meadow"}},
                                           // 3 x 411.5: well past the amounts shown in short form
                                           CardCase{"LargeOrder", "411.5", {"soap_meadow"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A shopper's goods come out of its basket onto the tray; in cashier mode each is tapped (a
// click or a finger, in any order) and scanned into the bag: its line ticks on the register,
// and 0.5 s after the last the customer holds out the payment, taken and keyed in on the
// overlay by the same taps. Once the sale is booked the tray is empty and put away, and the
// customer carries its bag out.
class CheckoutScanning : public CheckoutLevel, public ::testing::WithParamInterface<bool> {};

TEST_P(CheckoutScanning, TheTraysGoodsAreTappedIntoTheBag) {
  const bool finger = GetParam();
  desk->paymentKinds = game::PaymentKinds::CardOnly;
  const std::vector<std::string> ids = {"paper_everyday", "soap_meadow", "paper_everyday"};
  game::Customer* c = Send(ids);
  ASSERT_EQ(c->BasketShelf()->GetProductsCount(), 3);
  ASSERT_TRUE(UntilAtCounter(c));
  PlayFor(0.5);
  std::vector<std::string> laid = OnTray(), want = ids;
  std::sort(laid.begin(), laid.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(laid, want);
  EXPECT_EQ(c->BasketShelf()->GetProductsCount(), 0);
  EXPECT_FALSE(c->MarketBasket()->gameObject()->activeSelf());
  EXPECT_TRUE(desk->cashierMarketManager->marketBagVisualTransform->gameObject()->activeSelf());
  // Not at the desk: a tap scans nothing.
  TapProduct(tray->MarketProducts().front().Get(), finger);
  EXPECT_EQ(tray->MarketProducts().size(), 3u);

  WalkToTheDeskAndUseIt();
  ASSERT_TRUE(desk->IsPlayerInCashierMode());
  auto ticks = [&] {
    int n = 0;
    for (auto& line : screen->customerOrderUIElements) n += line && line->gameObject()->activeSelf() && line->IsMarked();
    return n;
  };
  for (int scanned = 1; scanned <= 3; ++scanned) {
    eng::Ref<game::MarketProductObject> last = tray->MarketProducts().back();
    eng::Ref<eng::GameObject> flying(last->gameObject());
    TapProduct(last.Get(), finger);
    EXPECT_EQ(int(tray->MarketProducts().size()), 3 - scanned);
    EXPECT_EQ(ticks(), scanned);
    EXPECT_EQ(desk->Stage(), CheckoutStage::Selecting) << "the payment comes half a second later";
    PlayFor(0.6);
    EXPECT_FALSE(flying) << "a scanned product flies into the bag and goes";
  }
  EXPECT_EQ(desk->Stage(), CheckoutStage::ShowingPayment);
  EXPECT_EQ(ui->RunningSumText(), "$" + game::checkout::AmountText(desk->TotalCents()));
  // The overlay's controls take the same taps as the tray: the payment button, the keys, the charge.
  ASSERT_TRUE(TapOverlay("PaymentButton", finger));
  ASSERT_EQ(desk->Stage(), CheckoutStage::CardPayment);
  for (char ch : game::checkout::AmountText(desk->TotalCents()))
    TapOverlay("CardPanel/Keys/Key" + (ch == '.' ? std::string("Dot") : std::string(1, ch)), finger);
  EXPECT_EQ(card->Input(), game::checkout::AmountText(desk->TotalCents()));
  ASSERT_TRUE(TapOverlay("CardPanel/ChargeButton", finger));
  EXPECT_EQ(desk->Stage(), CheckoutStage::Idle);
  EXPECT_EQ(game::CashierGameplayManager::TotalCheckoutCount(), 1);
  Step();
  EXPECT_EQ(tray->cashierTrayShelf->GetProductsCount(), 0);
  EXPECT_FALSE(tray->cashierTrayShelf->gameObject()->activeSelf());
  EXPECT_FALSE(desk->cashierMarketManager->marketBagVisualTransform->gameObject()->activeSelf());
  EXPECT_TRUE(c->MarketBag()->IsShown());
  EXPECT_TRUE(c->GetBehaviourManager()->IsBehaviourActive("LeaveFromBuildingBehaviour"));
}

INSTANTIATE_TEST_SUITE_P(Shop, CheckoutScanning, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "ByFinger" : "ByClick"); });

// Declining sends the shopper home and books nothing: its goods leave the tray, and the desk is
// ready for the next one.
TEST_F(CheckoutLevel, DecliningAnOrderBooksNothingAndEmptiesTheTray) {
  WalkToTheDeskAndUseIt();
  game::Customer* c = Send({"paper_everyday", "soap_meadow"});
  ASSERT_TRUE(UntilAtCounter(c));
  PlayFor(0.5);
  ASSERT_EQ(desk->Stage(), CheckoutStage::Selecting);
  ASSERT_EQ(tray->MarketProducts().size(), 2u);
  std::vector<eng::Ref<eng::GameObject>> goods;
  for (auto& m : tray->MarketProducts()) goods.emplace_back(m->gameObject());
  const int64_t money = game::DataManager::CurrencyCents();
  const float exp = game::DataManager::CurrentLevelExp();
  const int count = game::CashierGameplayManager::TotalCheckoutCount();
  // The shop's shelves hold none of it: the order may be declined.
  ASSERT_TRUE(CanPress("DeclineButton"));
  ASSERT_TRUE(PressOverlay("DeclineButton"));
  EXPECT_EQ(desk->Stage(), CheckoutStage::Idle);
  EXPECT_EQ(desk->CurrentCustomer(), nullptr);
  EXPECT_TRUE(desk->Items().empty());
  EXPECT_TRUE(tray->MarketProducts().empty());
  EXPECT_EQ(tray->cashierTrayShelf->GetProductsCount(), 0);
  EXPECT_FALSE(tray->cashierTrayShelf->gameObject()->activeSelf());
  EXPECT_FALSE(tray->marketBagVisualTransform->gameObject()->activeSelf());
  Step();
  for (auto& g : goods) EXPECT_FALSE(g) << "a declined shopper's goods are not left on the counter";
  EXPECT_FALSE(c->MarketBag()->IsShown());
  EXPECT_TRUE(c->GetBehaviourManager()->IsBehaviourActive("LeaveFromBuildingBehaviour"));
  EXPECT_FALSE(spot->Line()->IsCharacterInLine(c));
  EXPECT_FALSE(CanPress("DeclineButton"));
  EXPECT_FALSE(ui->IsMenuShown());
  EXPECT_EQ(screen->ShownScreen(), "idle");
  // Nothing of it comes back later either, and the next shopper's tray holds only its own.
  game::Customer* next = Send({"soap_meadow"});
  ASSERT_TRUE(UntilAtCounter(next));
  PlayFor(0.5);
  EXPECT_EQ(OnTray(), std::vector<std::string>{"soap_meadow"});
  EXPECT_EQ(game::DataManager::CurrencyCents(), money);
  EXPECT_FLOAT_EQ(game::DataManager::CurrentLevelExp(), exp);
  EXPECT_EQ(game::CashierGameplayManager::TotalCheckoutCount(), count);
}

// An item the basket does not hold as that product is laid on the tray as a fresh copy of it;
// the basket's other product stays in the basket.
TEST_F(CheckoutLevel, AnItemTheBasketHoldsAsAnotherProductIsAFreshCopy) {
  game::Customer* c = Send({"paper_everyday"});
  ASSERT_NE(c, nullptr);
  // The order says soap; the basket holds a roll.
  c->Order()->ProductDatas = {eng::RecordRef<game::ProductData>(Product("soap_meadow"))};
  ASSERT_TRUE(UntilAtCounter(c));
  PlayFor(0.5);
  EXPECT_EQ(OnTray(), std::vector<std::string>{"soap_meadow"});
  EXPECT_EQ(desk->Items().front().id, "soap_meadow");
}

// Leaving cashier mode in the middle of counting the change keeps the sale as it is: the same
// order, the pile on the desk, the panel again on return, and one booking at the end.
TEST_F(CheckoutLevel, LeavingCashierModeMidSaleLosesNothing) {
  desk->paymentKinds = game::PaymentKinds::CashOnly;
  WalkToTheDeskAndUseIt();
  game::Customer* c = Send({"soap_meadow"}, CustomerOrderTypes::InteractionVisit);
  ASSERT_TRUE(UntilAtCounter(c));
  ASSERT_TRUE(UntilStage(CheckoutStage::ShowingPayment));
  ASSERT_TRUE(PressOverlay("PaymentButton"));
  const int64_t money = game::DataManager::CurrencyCents();
  const int64_t total = desk->TotalCents(), paid = desk->PaidCents(), due = desk->DueChangeCents();
  PressOverlay("CashPanel/Coins/Cent1Button");
  PressOverlay("CashPanel/Coins/Cent1Button");

  ASSERT_TRUE(PressOverlay("ExitButton"));
  ASSERT_FALSE(desk->IsPlayerInCashierMode());
  PlayFor(4);
  EXPECT_EQ(desk->CurrentCustomer(), c);
  EXPECT_EQ(desk->Stage(), CheckoutStage::CashPayment);
  EXPECT_EQ(desk->TotalCents(), total);
  EXPECT_EQ(desk->PaidCents(), paid);
  EXPECT_EQ(cash->TotalOnDeskCents(), 2);
  EXPECT_EQ(cash->MoneyOnDesk().size(), 2u);
  EXPECT_EQ(game::DataManager::CurrencyCents(), money);

  WalkToTheDeskAndUseIt(0.4);
  ASSERT_TRUE(desk->IsPlayerInCashierMode());
  ASSERT_TRUE(CanPress("CashPanel/GiveButton"));
  CountOut(due - 2);
  ASSERT_TRUE(PressOverlay("CashPanel/GiveButton"));
  EXPECT_EQ(desk->Stage(), CheckoutStage::Idle);
  EXPECT_EQ(game::DataManager::CurrencyCents(), money + total);
}

// A customer that leaves the counter in the middle of its payment (sent off by something else)
// ends its sale with nothing booked: the money on the desk and the typed amount are cleared, both
// games' confirm buttons and the booking itself do nothing for nobody, and the next customer's
// game starts empty.
class CheckoutSaleCutShort : public CheckoutLevel, public ::testing::WithParamInterface<bool> {};

TEST_P(CheckoutSaleCutShort, LeavesNothingForTheNextCustomer) {
  const bool byCash = GetParam();
  desk->paymentKinds = byCash ? game::PaymentKinds::CashOnly : game::PaymentKinds::CardOnly;
  WalkToTheDeskAndUseIt();
  game::Customer* c = Send({"soap_meadow"}, CustomerOrderTypes::InteractionVisit);
  ASSERT_TRUE(UntilAtCounter(c));
  ASSERT_TRUE(UntilStage(CheckoutStage::ShowingPayment));
  ASSERT_TRUE(PressOverlay("PaymentButton"));
  const int64_t total = desk->TotalCents(), due = desk->DueChangeCents();
  if (byCash) {
    CountOut(due);
    ASSERT_FALSE(cash->MoneyOnDesk().empty());
  } else {
    Type(game::checkout::AmountText(total));
  }
  const int64_t money = game::DataManager::CurrencyCents();
  c->LeaveFromCashierLineAfterOrderDecline();
  Step();
  EXPECT_EQ(desk->Stage(), CheckoutStage::Idle);
  EXPECT_EQ(desk->CurrentCustomer(), nullptr);
  EXPECT_TRUE(cash->MoneyOnDesk().empty());
  EXPECT_EQ(cash->TotalOnDeskCents(), 0);
  EXPECT_EQ(card->Input(), "");
  EXPECT_FALSE(CanPress("CashPanel/GiveButton"));
  EXPECT_FALSE(CanPress("CardPanel/ChargeButton"));
  EXPECT_EQ(screen->ShownScreen(), "idle");
  cash->CompletePayment();
  card->CompletePayment();
  desk->CompleteCheckoutCents(0);
  EXPECT_EQ(game::DataManager::CurrencyCents(), money);
  EXPECT_EQ(game::CashierGameplayManager::TotalCheckoutCount(), 0);

  game::Customer* next = Send({"paper_everyday"}, CustomerOrderTypes::InteractionVisit);
  ASSERT_TRUE(UntilAtCounter(next));
  ASSERT_TRUE(UntilStage(CheckoutStage::ShowingPayment));
  ASSERT_TRUE(PressOverlay("PaymentButton"));
  EXPECT_EQ(cash->TotalOnDeskCents(), 0);
  EXPECT_EQ(card->Input(), "");
}

INSTANTIATE_TEST_SUITE_P(Shop, CheckoutSaleCutShort, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "InCash" : "ByCard"); });

// The customer already at the counter coming back to its place changes nothing of its sale, and
// the prices it pays are those of the moment its order was set.
TEST_F(CheckoutLevel, ASaleKeepsItsCustomerItsDrawsAndItsPrices) {
  desk->paymentKinds = game::PaymentKinds::CardOnly;
  WalkToTheDeskAndUseIt();
  game::Customer* c = Send({"paper_everyday", "paper_everyday"});
  ASSERT_TRUE(UntilAtCounter(c));
  const int64_t total = desk->TotalCents(), paid = desk->PaidCents();
  ASSERT_EQ(total, ExpectedTotal(Products({"paper_everyday", "paper_everyday"}), 1));
  PlayFor(0.5);
  ASSERT_EQ(tray->MarketProducts().size(), 2u);
  game::ProductData* roll = Product("paper_everyday");
  roll->SellPriceMultiplier = 3;
  spot->SetCurrentCustomer(c);
  EXPECT_EQ(desk->CurrentCustomer(), c);
  EXPECT_EQ(desk->TotalCents(), total);
  EXPECT_EQ(desk->PaidCents(), paid);
  EXPECT_EQ(desk->Items().size(), 2u);
  EXPECT_EQ(tray->MarketProducts().size(), 2u) << "nothing laid out twice";
  ScanAll();
  ASSERT_TRUE(UntilStage(CheckoutStage::ShowingPayment));
  ASSERT_TRUE(PressOverlay("PaymentButton"));
  const int64_t money = game::DataManager::CurrencyCents();
  Type(game::checkout::AmountText(total));
  ASSERT_TRUE(PressOverlay("CardPanel/ChargeButton"));
  EXPECT_EQ(game::DataManager::CurrencyCents(), money + total);
}

// A customer the desk has nothing to sell to goes home: no order to be drawn from the catalog,
// or an order with nothing in it. Nothing is booked and the desk is free again.
struct NothingCase {
  const char* name;
  CustomerOrderTypes type;
  bool emptyCatalog;
};

class CheckoutNothingToSell : public CheckoutLevel, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(CheckoutNothingToSell, SendsTheCustomerHome) {
  eng::LogCapture log;
  if (GetParam().emptyCatalog) {
    catalog->CustomerOrderDatas.clear();
    spot->Initialize();
  }
  const int64_t money = game::DataManager::CurrencyCents();
  game::Customer* c = Send({}, GetParam().type);
  ASSERT_TRUE(Play([&] { return c->GetBehaviourManager()->IsBehaviourActive("LeaveFromBuildingBehaviour"); }, 40));
  EXPECT_TRUE(log.Contains("The checkout sends " + c->gameObject()->name() + " away")) << log.Joined();
  EXPECT_EQ(desk->Stage(), CheckoutStage::Idle);
  EXPECT_EQ(desk->CurrentCustomer(), nullptr);
  EXPECT_FALSE(spot->Line()->IsCharacterInLine(c));
  EXPECT_EQ(game::DataManager::CurrencyCents(), money);
  EXPECT_EQ(game::CashierGameplayManager::TotalCheckoutCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shop, CheckoutNothingToSell,
                         ::testing::Values(NothingCase{"NoOrderToDraw", CustomerOrderTypes::Default, true},
                                           NothingCase{"EmptyShoppingOrder", CustomerOrderTypes::Market, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cashier worker serves while the player is away: it walks to the desk, serves the customer
// at the counter in its own time and keeps all the cash it was handed (it gives no change).
TEST_F(CheckoutLevel, ACashierWorkerServesAndKeepsTheWholeCash) {
  desk->paymentKinds = game::PaymentKinds::CashOnly;
  game::InteractWithCashierSpotBehaviour* job = HireCashierWorker();
  ASSERT_NE(job, nullptr);
  game::Customer* c = Send({"soap_meadow", "paper_everyday"}, CustomerOrderTypes::InteractionVisit);
  ASSERT_TRUE(UntilAtCounter(c));
  const int64_t money = game::DataManager::CurrencyCents();
  const int64_t paid = desk->PaidCents();
  EXPECT_GT(paid, desk->TotalCents());
  ASSERT_TRUE(Play([&] { return game::CashierGameplayManager::TotalCheckoutCount() == 1; }, 30));
  EXPECT_EQ(job->TargetSpot(), spot);
  EXPECT_FALSE(spot->IsAvailable());
  EXPECT_EQ(game::DataManager::CurrencyCents(), money + paid);
  EXPECT_TRUE(c->GetBehaviourManager()->IsBehaviourActive("LeaveFromBuildingBehaviour"));
  job->KillSelf();
  EXPECT_TRUE(spot->IsAvailable());
}

// A customer with no order of its own is given one from the catalog at the desk and the player
// picks its items from the menu in their order: a wrong pick is refused and ticks nothing, the
// back button starts the ticks over, the running sum adds what was picked.
TEST_F(CheckoutLevel, ADrawnOrderIsPickedFromTheMenuInItsOrder) {
  desk->paymentKinds = game::PaymentKinds::CardOnly;
  ASSERT_NO_FATAL_FAILURE(OnlyCatalogOrder("order_home_restock"));  // a roll, a roll, a soap
  WalkToTheDeskAndUseIt();
  game::Customer* c = Send({}, CustomerOrderTypes::Default);
  ASSERT_TRUE(UntilAtCounter(c));
  ASSERT_EQ(desk->CurrentOrder()->ID, "order_home_restock");
  ASSERT_EQ(c->Order(), desk->CurrentOrder());
  ASSERT_TRUE(ui->IsMenuShown());
  const std::string rolls = "Menu/Pages/Page0/Entries/paper_everyday", soaps = "Menu/Pages/Page2/Entries/soap_meadow";
  ASSERT_TRUE(CanPress(rolls));
  EXPECT_FALSE(CanPress(soaps)) << "the soap page waits for its item";
  auto ticks = [&] {
    int n = 0;
    for (auto& line : screen->customerOrderUIElements) n += line && line->gameObject()->activeSelf() && line->IsMarked();
    return n;
  };

  // The hint names the item to pick next.
  EXPECT_EQ(ui->hintText->text, "Pick Everyday Roll (item 1 of 3)");
  ASSERT_TRUE(PressOverlay(rolls));
  EXPECT_EQ(ticks(), 1);
  EXPECT_EQ(ui->hintText->text, "Pick Everyday Roll (item 2 of 3)");
  EXPECT_EQ(ui->RunningSumText(), "$2.00");
  EXPECT_TRUE(CanPress("Menu/BackButton"));
  ASSERT_TRUE(PressOverlay("Menu/BackButton"));
  EXPECT_EQ(ticks(), 0);
  EXPECT_EQ(ui->NextItemIndex(), 0);
  EXPECT_EQ(ui->RunningSumText(), "$2.00") << "the sum keeps what was picked";

  ASSERT_TRUE(PressOverlay(rolls));
  ASSERT_TRUE(PressOverlay(rolls));
  EXPECT_EQ(ticks(), 2);
  EXPECT_EQ(ui->hintText->text, "Pick Meadow Hand Soap (item 3 of 3)");
  ASSERT_TRUE(CanPress(soaps));
  EXPECT_FALSE(CanPress(rolls));
  // The soap page shows; a roll now would be the wrong product.
  ui->CashierMenuOptionSelected("paper_everyday");
  EXPECT_EQ(ui->ShownWarnings().back(), "Wrong product!");
  EXPECT_EQ(ticks(), 2);
  ASSERT_TRUE(PressOverlay(soaps));
  EXPECT_EQ(ui->RunningSumText(), "$9.00");
  EXPECT_FALSE(ui->IsMenuShown());
  ASSERT_TRUE(UntilStage(CheckoutStage::ShowingPayment, 2));

  // By the keyboard this time: the total typed and Enter.
  ASSERT_TRUE(PressOverlay("PaymentButton"));
  const int64_t money = game::DataManager::CurrencyCents();
  EXPECT_EQ(desk->TotalCents(), 700);
  for (auto k : {eng::input::Key::Num7, eng::input::Key::Period, eng::input::Key::Num0, eng::input::Key::Num0})
    TapKey(k);
  EXPECT_EQ(card->Input(), "7.00");
  TapKey(eng::input::Key::Return);
  EXPECT_EQ(game::DataManager::CurrencyCents(), money + 700);
  // The customer goes on to the service counter with its order.
  EXPECT_TRUE(c->GetBehaviourManager()->IsBehaviourActive("InteractWithServiceLineBehaviour"));
  // And Escape leaves the desk.
  TapKey(eng::input::Key::Escape);
  EXPECT_FALSE(desk->IsPlayerInCashierMode());
}

// The dump's checkout section, through a sale.
TEST_F(CheckoutLevel, TheDumpTellsTheSaleAtTheDesk) {
  desk->paymentKinds = game::PaymentKinds::CashOnly;
  eng::Json d = Dumped();
  EXPECT_EQ(d, (eng::Json{{"cashierMode", false}, {"customer", nullptr}, {"order", eng::Json::array()},
                          {"total", 0.0}, {"paymentKind", nullptr}, {"paid", nullptr}, {"lineLength", 0},
                          {"totalCheckoutCount", 0}}));
  WalkToTheDeskAndUseIt();
  game::Customer* c = Send({"soap_meadow", "paper_everyday"}, CustomerOrderTypes::InteractionVisit);
  game::Customer* next = Send({"paper_everyday"}, CustomerOrderTypes::InteractionVisit);
  ASSERT_TRUE(UntilAtCounter(c));
  ASSERT_TRUE(Play([&] { return spot->Line()->charactersAssignedToLine.size() == 2; }, 10));
  d = Dumped();
  EXPECT_EQ(d.size(), 8u);
  EXPECT_TRUE(d["cashierMode"].get<bool>());
  EXPECT_EQ(d["customer"], c->gameObject()->name());
  EXPECT_EQ(d["order"], eng::Json::array({"soap_meadow", "paper_everyday"}));
  EXPECT_DOUBLE_EQ(d["total"].get<double>(), 5.0);
  EXPECT_EQ(d["paymentKind"], "cash");
  EXPECT_DOUBLE_EQ(d["paid"].get<double>(), double(desk->PaidCents()) / 100);
  EXPECT_EQ(d["lineLength"], 2);
  EXPECT_EQ(d["totalCheckoutCount"], 0);
  (void)next;
}

// Every control of the cash and card games is one a press reaches, and the dump lists it.
TEST_F(CheckoutLevel, EveryControlOfTheGamesIsInTheDump) {
  WalkToTheDeskAndUseIt();
  std::vector<std::string> cashControls = {"CashPanel/ClearButton", "CashPanel/GiveButton", "ExitButton"};
  for (auto& coin : checkout_test::Coins()) cashControls.push_back(coin.path);
  const std::vector<std::string> cardControls = {
      "CardPanel/Keys/Key0", "CardPanel/Keys/Key1", "CardPanel/Keys/Key2", "CardPanel/Keys/Key3",
      "CardPanel/Keys/Key4", "CardPanel/Keys/Key5", "CardPanel/Keys/Key6", "CardPanel/Keys/Key7",
      "CardPanel/Keys/Key8", "CardPanel/Keys/Key9", "CardPanel/Keys/KeyDot", "CardPanel/Keys/KeyDelete",
      "CardPanel/ChargeButton", "ExitButton"};
  for (auto kind : {game::PaymentKinds::CashOnly, game::PaymentKinds::CardOnly}) {
    desk->paymentKinds = kind;
    game::Customer* c = Send({"soap_meadow"}, CustomerOrderTypes::InteractionVisit);
    ASSERT_TRUE(UntilAtCounter(c));
    ASSERT_TRUE(UntilStage(CheckoutStage::ShowingPayment));
    EXPECT_TRUE(CanPress("PaymentButton"));
    ASSERT_TRUE(PressOverlay("PaymentButton"));
    eng::Json dump = eng::App::DumpState(game::MakeAppHooks());
    std::vector<std::string> listed;
    for (auto& w : dump["ui"]) listed.push_back(w["path"]);
    for (const std::string& control : kind == game::PaymentKinds::CashOnly ? cashControls : cardControls)
      EXPECT_NE(std::find(listed.begin(), listed.end(), checkout_test::Widget(control)), listed.end()) << control;
    c->LeaveFromCashierLineAfterOrderDecline();
    Step();
  }
}

// The dump's `ui` lists exactly the overlay's controls that show, stage by stage: the notice's
// own leave button while nobody waits; the menu's entries that can be chosen (locked ones not),
// its back button once an item is picked, decline and leave while a drawn order is picked; the
// payment button over the hand; nothing of the menu while a shopper's goods are scanned.
TEST_F(CheckoutLevel, TheDumpListsTheOverlaysControlsThatShow) {
  auto listed = [] {
    std::set<std::string> out;
    const eng::Json dump = eng::App::DumpState(game::MakeAppHooks());
    for (auto& w : dump["ui"]) {
      const std::string path = w["path"];
      if (path.rfind(checkout_test::kOverlay, 0) == 0) out.insert(path.substr(std::strlen(checkout_test::kOverlay)));
    }
    return out;
  };
  using Set = std::set<std::string>;
  desk->paymentKinds = game::PaymentKinds::CardOnly;
  ASSERT_NO_FATAL_FAILURE(OnlyCatalogOrder("order_home_restock"));  // a roll, a roll, a soap
  EXPECT_EQ(listed(), Set{}) << "nothing of the overlay away from the desk";
  WalkToTheDeskAndUseIt();
  EXPECT_EQ(listed(), Set{"NoMoreCustomers/LeaveButton"});

  game::Customer* c = Send({}, CustomerOrderTypes::Default);
  ASSERT_TRUE(UntilAtCounter(c));
  // Of the rolls only the everyday roll is unlocked in a new shop (of the soaps, two); the shelves
  // hold none of them.
  const std::string roll = "Menu/Pages/Page0/Entries/paper_everyday";
  EXPECT_EQ(listed(), (Set{roll, "DeclineButton", "ExitButton"}));
  ASSERT_TRUE(PressOverlay(roll));
  EXPECT_EQ(listed(), (Set{roll, "Menu/BackButton", "DeclineButton", "ExitButton"}));
  ASSERT_TRUE(PressOverlay(roll));
  EXPECT_EQ(listed(), (Set{"Menu/Pages/Page2/Entries/soap_meadow", "Menu/Pages/Page2/Entries/refill_meadow",
                           "Menu/BackButton", "DeclineButton", "ExitButton"}));
  ASSERT_TRUE(PressOverlay("Menu/Pages/Page2/Entries/soap_meadow"));
  EXPECT_EQ(listed(), Set{"ExitButton"}) << "nothing to press between the last pick and the payment";
  ui->OnClickDeclineOrderButton();
  EXPECT_EQ(desk->CurrentCustomer(), c) << "the last item picked, the sale goes on to the payment";
  ASSERT_TRUE(UntilStage(CheckoutStage::ShowingPayment, 2));
  EXPECT_EQ(listed(), (Set{"PaymentButton", "ExitButton"}));
  c->LeaveFromCashierLineAfterOrderDecline();
  Step();

  game::Customer* shopper = Send({"paper_everyday"});
  ASSERT_TRUE(UntilAtCounter(shopper));
  EXPECT_EQ(listed(), (Set{"DeclineButton", "ExitButton"})) << "a shopper's goods are scanned, not picked";
}

// The shop with its shelves stocked (through their saves, as a restart finds them): real
// shoppers come in at the shop's pace, take goods into their baskets and queue at the desk.
class StockedCheckout : public CheckoutLevel {
 protected:
  void AdjustShop(eng::AppOptions& o) override {
    const int stocked = stocking::StockTheShop(o, stocking::FirstLaunchShelves(o), {"paper_everyday"}, {"soap_meadow"});
    ASSERT_GE(stocked, 2) << "rolls and soap on the shelves";
  }
};

// Five shoppers in a row, their goods scanned off the tray and paid by cash and by card, served
// by a scripted player in a shop whose decor raises its income: the money gained is exactly the
// sum of their orders times the multiplier, to the cent, and the count of checkouts survives a
// restart.
TEST_F(StockedCheckout, FiveShoppersInARowPayExactlyTheirOrders) {
  eng::data::SpawnOptions so;
  so.parent = level->gameObject();
  so.position = Vec3(-6.f, 0, -7.5f);  // in a part of the shop not yet opened, out of the way
  eng::GameObject* fern = eng::data::Spawn(*world, "DecorFern", so);
  ASSERT_NE(fern, nullptr);
  auto* piece = fern->GetComponent<game::Furniture>();
  piece->SetId("test-fern");
  level->NewFurnitureAdded(piece);
  const double multiplier = double(level->GetInComeMultipler());
  ASSERT_NEAR(multiplier, 1.05, 1e-6);

  WalkToTheDeskAndUseIt();
  const int64_t money = game::DataManager::CurrencyCents();
  int64_t expected = 0;
  int cashSales = 0;
  std::set<std::string> served;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("shopper " + std::to_string(i + 1));
    // Cash and card in turn (each shopper draws its way when it reaches the counter).
    desk->paymentKinds = i % 2 == 0 ? game::PaymentKinds::CashOnly : game::PaymentKinds::CardOnly;
    ASSERT_TRUE(Play([&] { return desk->Stage() == CheckoutStage::Selecting; }, 120)) << Describe();
    game::Customer* c = desk->CurrentCustomer();
    ASSERT_TRUE(c->OrderFromPool()) << c->gameObject()->name() << " came from the street with an order of its own";
    EXPECT_TRUE(served.insert(c->gameObject()->name()).second);
    std::vector<game::ProductData*> bought;
    for (auto& r : c->Order()->ProductDatas) bought.push_back(r.Get());
    ASSERT_FALSE(bought.empty());
    const int64_t total = ExpectedTotal(bought, multiplier);
    ASSERT_EQ(desk->TotalCents(), total);
    expected += total;
    ScanAll(i % 2 == 1);
    ASSERT_TRUE(UntilStage(CheckoutStage::ShowingPayment, 2));
    ASSERT_TRUE(PressOverlay("PaymentButton"));
    if (desk->Stage() == CheckoutStage::CashPayment) {
      CountOut(desk->DueChangeCents());
      ASSERT_TRUE(PressOverlay("CashPanel/GiveButton"));
      ++cashSales;
    } else {
      Type(game::checkout::AmountText(total));
      ASSERT_TRUE(PressOverlay("CardPanel/ChargeButton"));
    }
    ASSERT_EQ(desk->Stage(), CheckoutStage::Idle);
    EXPECT_TRUE(c->MarketBag()->IsShown());
  }
  EXPECT_EQ(game::DataManager::CurrencyCents() - money, expected);
  EXPECT_EQ(cashSales, 3);
  EXPECT_EQ(game::CashierGameplayManager::TotalCheckoutCount(), 5);
  EXPECT_FLOAT_EQ(game::DataManager::CurrentLevelExp(), 5 * kExperience);
  EXPECT_EQ(insideSolid, 0);

  Finish();
  Boot(Options());
  ASSERT_GE(FramesUntilGameplay(), 0);
  EXPECT_EQ(game::CashierGameplayManager::TotalCheckoutCount(), 5);
  EXPECT_EQ(game::DataManager::CurrencyCents(), money + expected);
}

}  // namespace
