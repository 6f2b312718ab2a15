/*
 * Staffs a desk with a per-frame check and one coroutine per customer. OnUpdate claims a desk,
 * starts the walk and, once that has ended, launches Cashing, which takes the desk's manager
 * through selecting, payment and completion. The two share _isStartedToCashing, which keeps a
 * second round from starting, and round_, which tells a sleeping coroutine that it is out of date.
 * OnStop raises round_ and clears the claim, so a later start begins afresh.
 */
#include "game/store/checkout/InteractWithCashierSpotBehaviour.h"

#include "game/characters/Character.h"
#include "game/characters/CharacterLine.h"
#include "game/characters/MovementBehaviours.h"
#include "game/core/LevelController.h"
#include "game/customers/Customer.h"
#include "game/store/CashierSpot.h"
#include "game/store/ServiceSpot.h"
#include "game/store/checkout/CashierGameplayManager.h"

namespace game {
REGISTER_COMPONENT(InteractWithCashierSpotBehaviour)

namespace {
constexpr const char* kInteracting = "IsInteracting";
}

void InteractWithCashierSpotBehaviour::OnStart(const BehaviourValue& value) {
  // The desk list is copied once, at the first start with a manager, and later starts reuse it.
  if (!fetched_ && manager) {
    _moveToTargetPointBehaviour = manager->Get<MoveToTargetPointBehaviour>();
    if (LevelController* level = LevelController::Current()) _cashierSpots = level->cashierSpots;
    fetched_ = true;
  }
  _isStartedToCashing = false;
  Behaviour::OnStart(value);
}

void InteractWithCashierSpotBehaviour::OnUpdate() {
  if (!manager) return;
  CashierSpot* spot = _targetCashierSpot.Get();
  if (!spot) {
    for (auto& s : _cashierSpots)
      if (s && s->IsAvailable()) {
        spot = s.Get();
        _targetCashierSpot = spot;
        // Puts this worker's name on the desk for as long as it is the target; OnStop takes it off
        // again.
        spot->SetAssignedCharacter(OwnerCharacter());
        break;
      }
    if (!spot) return;
  }
  if (!_isStartedToMovement) {
    manager->StartABehaviour("MoveToTargetPointBehaviour", BehaviourValue{spot->interactPoint.Get()});
    _isStartedToMovement = true;
    // Arrival is read from the walk no longer being active, so the test waits for a later frame
    // than the one that starts the walk.
    return;
  }
  MoveToTargetPointBehaviour* walk = _moveToTargetPointBehaviour.Get();
  const bool arrived = !walk || !manager->IsBehaviourActive(walk);
  CashierGameplayManager* desk = spot->GameplayManager();
  if (arrived && !_isStartedToCashing && desk && !desk->IsPlayerInCashierMode() && desk->CurrentCustomer()) {
    // Set before the routine starts, because Cashing may clear it again on its way out.
    _isStartedToCashing = true;
    eng::StartRoutine(this, Cashing());
  }
}

// False too when the customer remembered by the round is gone, so an empty counter never matches
// an empty reference.
bool InteractWithCashierSpotBehaviour::StillServing() const {
  CashierSpot* spot = _targetCashierSpot.Get();
  CashierGameplayManager* desk = spot ? spot->GameplayManager() : nullptr;
  return desk && _lastCustomer && desk->CurrentCustomer() == _lastCustomer.Get();
}

eng::Routine InteractWithCashierSpotBehaviour::Cashing() {
  // This round's own copy of the counter. After each wait it is compared with round_, and a
  // difference means the round was stopped or replaced while it slept.
  const uint64_t round = ++round_;
  CashierSpot* spot = _targetCashierSpot.Get();
  CashierGameplayManager* desk = spot ? spot->GameplayManager() : nullptr;
  if (!desk) {
    _isStartedToCashing = false;
    co_return;
  }
  // The desk can be destroyed during a wait, so everything after the first one goes through this
  // reference and not the raw pointer.
  eng::Ref<CashierGameplayManager> deskRef(desk);
  if (auto* h = Animation()) h->SetBooleanVariable(kInteracting, true);
  _lastCustomer = desk->CurrentCustomer();
  // Waits `seconds`, then for as long as the player serves at the desk.
  auto playerAtDesk = [deskRef] { return deskRef && deskRef->IsPlayerInCashierMode(); };
  // Room in the desk's service line (a desk without one has nothing to wait for).
  auto serviceLineFull = [this] {
    CashierSpot* s = _targetCashierSpot.Get();
    ServiceSpot* service = s ? s->serviceSpot.Get() : nullptr;
    CharacterLine* line = service ? service->Line() : nullptr;
    return line && !line->IsHaveEmptySpace();
  };
  while (round == round_ && serviceLineFull()) co_await eng::NextFrame();
  // Step 0 has no wait and no action: it only checks the player and the customer. Steps 1 to 3 act
  // after 2, 3 and 2 seconds, so a sale takes at least 7 seconds.
  const float waits[] = {0, 2, 3, 2};
  for (int step = 0; step < 4 && round == round_; ++step) {
    if (waits[step] > 0) co_await eng::WaitSeconds(waits[step]);
    while (round == round_ && playerAtDesk()) co_await eng::NextFrame();
    if (round != round_ || !deskRef) break;
    // The check follows the waits because the player may have finished this sale meanwhile.
    // Clearing the flag lets OnUpdate open a round for whoever is next.
    if (!StillServing()) {
      _isStartedToCashing = false;
      break;
    }
    if (step == 1) deskRef->MenuOptionSelectingCompleted();
    else if (step == 2) deskRef->ContinueWithCheckout();
    else if (step == 3) {
      deskRef->CompleteCheckoutCents(0);
      _isStartedToCashing = false;
    }
  }
  // Only the current round may switch the animation off; an outdated one would cut into the round
  // that replaced it.
  if (round == round_)
    if (auto* h = Animation()) h->SetBooleanVariable(kInteracting, false);
}

void InteractWithCashierSpotBehaviour::OnStop() {
  // Raised first, so a Cashing still asleep finds itself outdated when it wakes and touches
  // neither the desk nor the flags.
  ++round_;
  if (auto* h = Animation()) h->SetBooleanVariable(kInteracting, false);
  // The desk must be released while the reference still points to it, hence before the Reset.
  if (CashierSpot* spot = _targetCashierSpot.Get()) spot->SetAssignedCharacter(nullptr);
  _targetCashierSpot.Reset();
  _isStartedToMovement = false;
  _isStartedToCashing = false;
  Behaviour::OnStop();
}

}  // namespace game
