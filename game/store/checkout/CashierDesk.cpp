/*
 * Connects the checkout queue and the counter to the desk's gameplay manager. The line reaches the
 * manager through its spot, and from there the overlay whose notice it switches as characters come
 * and go. Using the counter only asks the manager for cashier mode.
 */
#include "game/store/checkout/CashierDesk.h"

#include "game/store/CashierSpot.h"
#include "game/store/checkout/CashierGameplayManager.h"
#include "game/store/checkout/CashierUIManager.h"

namespace game {
REGISTER_COMPONENT(CashierLine)
REGISTER_COMPONENT(CashierDesk)

// ---- CashierLine ----------------------------------------------------------------------------------

void CashierLine::Initialize(CashierSpot* spot) {
  _cashierSpot = spot;
  // The spot must be stored first, since the manager is looked up through it.
  RefreshNoMoreCustomerNotice();
}

CashierGameplayManager* CashierLine::GameplayManager() const {
  CashierSpot* spot = _cashierSpot.Get();
  return spot ? spot->GameplayManager() : nullptr;
}

void CashierLine::RefreshNoMoreCustomerNotice() const {
  CashierGameplayManager* m = GameplayManager();
  // Does nothing while the spot, its manager or the overlay is unset.
  if (CashierUIManager* ui = m ? m->UIManager() : nullptr)
    ui->ChangeStatusOfNoMoreCustomerInfoObject(m->IsPlayerInCashierMode() && charactersAssignedToLine.empty());
}

void CashierLine::ACharacterAssignedToLine(Character* character) {
  CharacterLine::ACharacterAssignedToLine(character);
  CashierGameplayManager* m = GameplayManager();
  // Someone has just been given a place, so the notice goes off whatever the mode.
  if (CashierUIManager* ui = m ? m->UIManager() : nullptr) ui->ChangeStatusOfNoMoreCustomerInfoObject(false);
}

void CashierLine::ACharacterLeavedFromLine(Character* character) {
  CharacterLine::ACharacterLeavedFromLine(character);
  // Runs after the base class has handled the leaving, so the rule reads the updated list.
  RefreshNoMoreCustomerNotice();
}

// ---- CashierDesk ----------------------------------------------------------------------------------

void CashierDesk::Fields(eng::FieldVisitor& v) {
  InteractableObject::Fields(v);
  v("cashierGameplayManager", cashierGameplayManager);
}

void CashierDesk::Interacted(Character* character) {
  InteractableObject::Interacted(character);
  if (CashierGameplayManager* m = cashierGameplayManager.Get()) m->SwitchToCashierMode();
}

}  // namespace game
