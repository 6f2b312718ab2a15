#pragma once
#include "engine/core/Fields.h"

namespace game {

// The "checkout" section of the state dump, for the level's first desk:
//   {"cashierMode": bool, "customer": name or null, "order": [product ID ...], "total": dollars,
//    "paymentKind": "cash" | "card" | null, "paid": dollars or null, "lineLength": people given a
//    place in the line, "totalCheckoutCount": completed checkouts over the game}
// "total" is the order's frozen total (0 without an order); "paid" the cash handed over for a
// cash payment, the total for a card; both in whole cents. null when the level has no desk.
void DumpCheckout(eng::Json& dump);

}  // namespace game
