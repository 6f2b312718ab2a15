#pragma once
// The customers of the running world for state dumps.
#include "engine/core/Fields.h"

namespace game {

// Writes dump["customers"]:
//   { "passive": passers-by on the street, "active": customers in the shop,
//     "list": one entry per active customer
//       { "name", "orderType": "Market" | "InteractionVisit" | "Default" | null (no order),
//         "basket": [product IDs in its basket, in order], "behaviours": [active behaviour IDs],
//         "position": [x, y, z] } }
// All zero and empty without a customers manager.
void DumpCustomers(eng::Json& dump);

}  // namespace game
