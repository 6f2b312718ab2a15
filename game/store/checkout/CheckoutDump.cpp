/*
 * Writes one snapshot of the level's first live checkout desk into the dump. The desk gives its
 * manager, the source of the order, the money and the customer, and its line, the source of the
 * queue length. Amounts stay whole cents up to the moment they are written as dollars.
 */
#include "game/store/checkout/CheckoutDump.h"

#include "game/characters/CharacterLine.h"
#include "game/core/LevelController.h"
#include "game/customers/Customer.h"
#include "game/store/CashierSpot.h"
#include "game/store/checkout/CashierGameplayManager.h"

namespace game {

namespace {
// Dollars with every cent: 14.5 for 1450 cents (a double holds any amount the game reaches).
double Dollars(int64_t cents) { return double(cents) / 100.0; }
}  // namespace

void DumpCheckout(eng::Json& dump) {
  LevelController* level = LevelController::Current();
  CashierSpot* spot = nullptr;
  if (level)
    for (auto& s : level->cashierSpots)
      if (s) {
        spot = s.Get();
        break;
      }
  // No level, no live desk and a desk without a manager all end in the same explicit null.
  CashierGameplayManager* m = spot ? spot->GameplayManager() : nullptr;
  if (!m) {
    dump["checkout"] = nullptr;
    return;
  }
  eng::Json order = eng::Json::array();
  for (const CheckoutItem& item : m->Items()) order.push_back(item.id);
  // The payment fields hang on the item list, not on the customer: without items both are null,
  // while the total is still written as a number.
  const bool hasOrder = !m->Items().empty();
  Customer* c = m->CurrentCustomer();
  const CharacterLine* line = spot->Line();
  dump["checkout"] = {
      {"cashierMode", m->IsPlayerInCashierMode()},
      {"customer", c ? eng::Json(c->gameObject()->name()) : eng::Json()},
      {"order", order},
      {"total", Dollars(m->TotalCents())},
      {"paymentKind", hasOrder ? eng::Json(m->IsPaymentMethodCash() ? "cash" : "card") : eng::Json()},
      {"paid", hasOrder ? eng::Json(Dollars(m->IsPaymentMethodCash() ? m->PaidCents() : m->TotalCents())) : eng::Json()},
      {"lineLength", line ? int(line->charactersAssignedToLine.size()) : 0},
      {"totalCheckoutCount", CashierGameplayManager::TotalCheckoutCount()},
  };
}

}  // namespace game
