#pragma once
// The two payment mini-games. Both end in CashierGameplayManager::CompleteCheckout, and both
// do nothing unless their game is open for a customer at the counter.
//
// Cash: the customer handed over more than the total; the player taps bills and coins to count
// the change onto the desk (each tap puts a model on the pile, 7.5 mm above the last) and
// confirms. Change from a cent under what is due to a quarter over it is accepted (booked, the
// desk cleared); anything else is refused with "Change value is not correct!" and the pile
// stays to be added to, or cleared with ResetAllMoneys (the panel's clear button). The desk is
// cleared too whenever a sale ends.
//
// Card: the player types the total on the keypad and confirms. Within a cent: booked and the
// keypad cleared; another number: "Input value is not correct!" and the text stays for
// correction; text that is no number: cleared without a word.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace eng::ui {
class Text;
}

namespace game {

class CashierGameplayManager;

class CashCheckoutManager : public eng::Component {
  TYPE_INFO(CashCheckoutManager, eng::Component)
 public:
  // Templates of the bill and coin models.
  std::string cash1, cash5, cash10, cash20, cash50;
  std::string cent1, cent5, cent10, cent25, cent50;
  eng::Ref<eng::Transform> cashSpawnPoint;
  eng::Ref<eng::Transform> deskPoint;
  // One of them, drawn at random, is what the customer hands over on top of the total.
  std::vector<float> additionalPaymentValues;

  void Fields(eng::FieldVisitor& v) override;
  void Initialize(CashierGameplayManager* manager);

  float RandomAdditionalPaymentValue() const;

  void GiveCash50();
  void GiveCash20();
  void GiveCash10();
  void GiveCash5();
  void GiveCash1();
  void GiveCent50();
  void GiveCent25();
  void GiveCent10();
  void GiveCent5();
  void GiveCent1();
  // Everything on the desk goes; the change figure reads 0.
  void ResetAllMoneys();
  // The panel's confirm button.
  void CompletePayment();

  float TotalPaymentOnDesk() const;
  int64_t TotalOnDeskCents() const { return onDeskCents_; }
  const std::vector<eng::Ref<eng::GameObject>>& MoneyOnDesk() const { return _cashesAndCentsOnDesk; }

 private:
  void GiveMoney(int64_t cents, const std::string& model, bool coin);

  eng::Ref<CashierGameplayManager> _cashierGameplayManager;
  std::vector<eng::Ref<eng::GameObject>> _cashesAndCentsOnDesk;
  int64_t onDeskCents_ = 0;
};

class CardCheckoutManager : public eng::Component {
  TYPE_INFO(CardCheckoutManager, eng::Component)
 public:
  eng::Ref<eng::ui::Text> inputText;  // the keypad's display
  int maxInputLength = 10;

  void Fields(eng::FieldVisitor& v) override;
  void Initialize(CashierGameplayManager* manager);

  void ResetInput();
  void AddInput(const std::string& s);
  void Add0();
  void Add1();
  void Add2();
  void Add3();
  void Add4();
  void Add5();
  void Add6();
  void Add7();
  void Add8();
  void Add9();
  void AddDot();
  void RemoveInput();
  // The keypad's confirm button.
  void CompletePayment();

  const std::string& Input() const { return input_; }

 private:
  void ShowInput();

  eng::Ref<CashierGameplayManager> _cashierGameplayManager;
  std::string input_;
};

}  // namespace game
