/*
 * Runs the player's side of a payment: button presses build up an amount, and confirming tests it
 * and closes the sale through the desk's manager. In the cash game each press adds to a count in
 * cents and drops a model on the desk; in the card game each press extends a text that becomes a
 * number only on confirming. Both need Initialize first, as the manager supplies the customer, the
 * stage, the totals and the panels. The cash count and the pile of models are kept side by side,
 * and the count alone decides whether the change is right.
 */
#include "game/store/checkout/PaymentGames.h"

#include "engine/core/PersistentEvent.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/Money.h"
#include "game/services/AudioManager.h"
#include "game/store/checkout/CashierGameplayManager.h"
#include "game/store/checkout/CashierUIManager.h"
#include "game/store/checkout/CashierWorldUIManager.h"
#include "game/store/checkout/CheckoutMoney.h"

namespace game {
// GiveMoney and AddInput take arguments and are not registered; every bill, coin and key has a
// method without parameters instead.
REGISTER_COMPONENT(CashCheckoutManager)
REGISTER_COMPONENT(CardCheckoutManager)
REGISTER_METHOD_VOID(CashCheckoutManager, GiveCash50)
REGISTER_METHOD_VOID(CashCheckoutManager, GiveCash20)
REGISTER_METHOD_VOID(CashCheckoutManager, GiveCash10)
REGISTER_METHOD_VOID(CashCheckoutManager, GiveCash5)
REGISTER_METHOD_VOID(CashCheckoutManager, GiveCash1)
REGISTER_METHOD_VOID(CashCheckoutManager, GiveCent50)
REGISTER_METHOD_VOID(CashCheckoutManager, GiveCent25)
REGISTER_METHOD_VOID(CashCheckoutManager, GiveCent10)
REGISTER_METHOD_VOID(CashCheckoutManager, GiveCent5)
REGISTER_METHOD_VOID(CashCheckoutManager, GiveCent1)
REGISTER_METHOD_VOID(CashCheckoutManager, ResetAllMoneys)
REGISTER_METHOD_VOID(CashCheckoutManager, CompletePayment)
REGISTER_METHOD_VOID(CardCheckoutManager, Add0)
REGISTER_METHOD_VOID(CardCheckoutManager, Add1)
REGISTER_METHOD_VOID(CardCheckoutManager, Add2)
REGISTER_METHOD_VOID(CardCheckoutManager, Add3)
REGISTER_METHOD_VOID(CardCheckoutManager, Add4)
REGISTER_METHOD_VOID(CardCheckoutManager, Add5)
REGISTER_METHOD_VOID(CardCheckoutManager, Add6)
REGISTER_METHOD_VOID(CardCheckoutManager, Add7)
REGISTER_METHOD_VOID(CardCheckoutManager, Add8)
REGISTER_METHOD_VOID(CardCheckoutManager, Add9)
REGISTER_METHOD_VOID(CardCheckoutManager, AddDot)
REGISTER_METHOD_VOID(CardCheckoutManager, RemoveInput)
REGISTER_METHOD_VOID(CardCheckoutManager, CompletePayment)

namespace {
// Null while there is no GameManager. Callers test for it and go on without sound.
AudioManager* Audio() { return GameManager::HasInstance() ? GameManager::Instance()->audioManager.Get() : nullptr; }

// A point inside the unit ball, uniformly.
eng::Vec3 InsideUnitSphere() {
  // Draws from the enclosing cube until a point lands in the ball, about 1.9 tries on average.
  // Pulling outside points inward instead would crowd them near the surface.
  for (;;) {
    eng::Vec3 p(eng::Random::Range(-1.f, 1.f), eng::Random::Range(-1.f, 1.f), eng::Random::Range(-1.f, 1.f));
    if (glm::dot(p, p) <= 1) return p;
  }
}
}  // namespace

// ---- cash -----------------------------------------------------------------------------------------

void CashCheckoutManager::Fields(eng::FieldVisitor& v) {
  // Only the set-up is listed; the pile and the count belong to the running sale and are left out.
  v("cash1", cash1)("cash5", cash5)("cash10", cash10)("cash20", cash20)("cash50", cash50)("cent1", cent1)(
      "cent5", cent5)("cent10", cent10)("cent25", cent25)("cent50", cent50)("cashSpawnPoint", cashSpawnPoint)(
      "deskPoint", deskPoint)("additionalPaymentValues", additionalPaymentValues);
}

// Until this is called the manager reference is empty, and the money and confirm buttons do
// nothing.
void CashCheckoutManager::Initialize(CashierGameplayManager* manager) { _cashierGameplayManager = manager; }

float CashCheckoutManager::RandomAdditionalPaymentValue() const { return RandomItem(additionalPaymentValues); }

// For reading only: CompletePayment tests the count in cents, which no float rounding can shift.
float CashCheckoutManager::TotalPaymentOnDesk() const { return money::FromCents(onDeskCents_); }

// Each button pairs its worth in cents with its own template. The last argument marks a coin,
// which adds a second sound to the one all money makes.
void CashCheckoutManager::GiveCash50() { GiveMoney(5000, cash50, false); }
void CashCheckoutManager::GiveCash20() { GiveMoney(2000, cash20, false); }
void CashCheckoutManager::GiveCash10() { GiveMoney(1000, cash10, false); }
void CashCheckoutManager::GiveCash5() { GiveMoney(500, cash5, false); }
void CashCheckoutManager::GiveCash1() { GiveMoney(100, cash1, false); }
void CashCheckoutManager::GiveCent50() { GiveMoney(50, cent50, true); }
void CashCheckoutManager::GiveCent25() { GiveMoney(25, cent25, true); }
void CashCheckoutManager::GiveCent10() { GiveMoney(10, cent10, true); }
void CashCheckoutManager::GiveCent5() { GiveMoney(5, cent5, true); }
void CashCheckoutManager::GiveCent1() { GiveMoney(1, cent1, true); }

void CashCheckoutManager::GiveMoney(int64_t cents, const std::string& model, bool coin) {
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  // A tap outside an open cash payment must not count, or it would be carried into the next
  // customer's change.
  if (!m || !m->CurrentCustomer() || m->Stage() != CheckoutStage::CashPayment) return;
  // The money counts before its model is made, so a piece without a template or spawn point is
  // still change given. The pile can therefore hold fewer pieces than the count suggests.
  onDeskCents_ += cents;
  if (AudioManager* audio = Audio()) {
    audio->PlayCashAudio();
    if (coin) audio->PlayCoinAudio();
  }
  // Both displays are told after the addition, so they show the same new figure.
  if (CashierWorldUIManager* w = m->WorldUIManager()) w->RefreshGivingValueOnCashCheckoutPanel(onDeskCents_);
  if (CashierUIManager* ui = m->UIManager()) ui->RefreshCashInfo(m->PaidCents(), m->TotalCents(), onDeskCents_);
  eng::Transform* spawn = cashSpawnPoint.Get();
  eng::Transform* desk = deskPoint.Get();
  if (!spawn || !desk || model.empty()) return;
  eng::data::SpawnOptions o;
  o.parent = spawn->gameObject();
  o.position = spawn->position();
  o.rotation = spawn->rotation();
  eng::GameObject* go = eng::data::Spawn(world(), model, o);
  if (!go) return;
  // A loose pile round the desk point, 7.5 mm higher for every piece already on it.
  const eng::Vec3 a = InsideUnitSphere(), b = InsideUnitSphere();
  // The two offsets come from separate points, so sideways and depth scatter are independent, each
  // at most 0.15 either way. With four pieces down, the fifth rests 4 * 0.0075 = 0.03 above the
  // desk point.
  const eng::Vec3 target = desk->position() + eng::Vec3(1, 0, 0) * (a.x * 0.15f) + eng::Vec3(0, 0, 1) * (b.z * 0.15f) +
                           eng::Vec3(0, 1, 0) * (float(_cashesAndCentsOnDesk.size()) * 0.0075f);
  eng::Vec3 euler = eng::math::ToEuler(desk->rotation());
  // Only the turn about the vertical is random; the other two angles stay those of the desk point.
  euler.y += eng::Random::Range(-360.f, 360.f);
  // A tween already running on the new object would pull against the two started next.
  eng::tween::Tweens::Kill(go->transform());
  eng::tween::Move(go->transform(), target, 0.5f);
  eng::tween::Rotate(go->transform(), euler, 0.5f);
  // Added last, so the height above counted only the pieces underneath.
  _cashesAndCentsOnDesk.emplace_back(go);
}

// Works at any stage, since it also has to clean up after a sale has closed. A piece destroyed
// elsewhere leaves an empty reference, which is skipped.
void CashCheckoutManager::ResetAllMoneys() {
  for (auto& go : _cashesAndCentsOnDesk)
    if (go) world().Destroy(go.Get());
  _cashesAndCentsOnDesk.clear();
  onDeskCents_ = 0;
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  if (CashierWorldUIManager* w = m ? m->WorldUIManager() : nullptr) w->RefreshGivingValueOnCashCheckoutPanel(0);
  // The cash panel's figures are refreshed only while its payment is open; the figure in the world
  // goes back to 0 regardless.
  if (m && m->Stage() == CheckoutStage::CashPayment)
    if (CashierUIManager* ui = m->UIManager()) ui->RefreshCashInfo(m->PaidCents(), m->TotalCents(), 0);
}

void CashCheckoutManager::CompletePayment() {
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  if (!m || !m->CurrentCustomer() || m->Stage() != CheckoutStage::CashPayment) return;
  // A refusal returns with the count and the pile untouched, so the player corrects the change by
  // adding to it.
  if (!checkout::IsChangeAccepted(m->DueChangeCents(), onDeskCents_)) {
    if (CashierUIManager* ui = m->UIManager()) ui->ShowWarningInfo("Change value is not correct!");
    return;
  }
  // The order matters: the reset sets the count to 0, so doing it first would book the sale with
  // no change given.
  m->CompleteCheckoutCents(onDeskCents_);
  ResetAllMoneys();
}

// ---- card -----------------------------------------------------------------------------------------

void CardCheckoutManager::Fields(eng::FieldVisitor& v) { v("inputText", inputText)("maxInputLength", maxInputLength); }

// Also blanks the display, whatever text it was set up with.
void CardCheckoutManager::Initialize(CashierGameplayManager* manager) {
  _cashierGameplayManager = manager;
  ResetInput();
}

// The display is a copy of input_, so each change to the text must end here. Without a display the
// typing still works.
void CardCheckoutManager::ShowInput() {
  if (eng::ui::Text* t = inputText.Get()) t->text = input_;
}

void CardCheckoutManager::ResetInput() {
  input_.clear();
  ShowInput();
}

// The key clicks even when the display is full and the press is dropped. The text is not judged
// here: a second point can be typed and is turned down on confirming.
void CardCheckoutManager::AddInput(const std::string& s) {
  if (AudioManager* audio = Audio()) audio->PlayKeypadAudio();
  // An addition that does not fit is dropped whole, not cut. With the default of 10, "1234567.89"
  // just fits and the next key does nothing.
  if (int(input_.size() + s.size()) > maxInputLength) return;
  input_ += s;
  ShowInput();
}

void CardCheckoutManager::Add0() { AddInput("0"); }
void CardCheckoutManager::Add1() { AddInput("1"); }
void CardCheckoutManager::Add2() { AddInput("2"); }
void CardCheckoutManager::Add3() { AddInput("3"); }
void CardCheckoutManager::Add4() { AddInput("4"); }
void CardCheckoutManager::Add5() { AddInput("5"); }
void CardCheckoutManager::Add6() { AddInput("6"); }
void CardCheckoutManager::Add7() { AddInput("7"); }
void CardCheckoutManager::Add8() { AddInput("8"); }
void CardCheckoutManager::Add9() { AddInput("9"); }
void CardCheckoutManager::AddDot() { AddInput("."); }

void CardCheckoutManager::RemoveInput() {
  if (AudioManager* audio = Audio()) audio->PlayKeypadAudio();
  // pop_back on an empty string is undefined, so backspace on a blank display only clicks.
  if (!input_.empty()) input_.pop_back();
  ShowInput();
}

void CardCheckoutManager::CompletePayment() {
  CashierGameplayManager* m = _cashierGameplayManager.Get();
  if (!m || !m->CurrentCustomer() || m->Stage() != CheckoutStage::CardPayment) return;
  // An empty display or a lone point gives no number and is wiped, so zero is never assumed for
  // it.
  const std::optional<double> typed = checkout::ParseTypedAmount(input_);
  if (!typed) {
    ResetInput();
    return;
  }
  // For a total of 790 cents, "7.9" and "7.90" both pass, while "7.89" brings the warning.
  if (!checkout::IsCardAmountAccepted(*typed, m->TotalCents())) {
    if (CashierUIManager* ui = m->UIManager()) ui->ShowWarningInfo("Input value is not correct!");
    return;
  }
  // A card sale has no change, hence the 0.
  m->CompleteCheckoutCents(0);
  ResetInput();
}

}  // namespace game
