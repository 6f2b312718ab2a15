#pragma once
// The store's goods for state dumps.
#include "engine/core/Fields.h"
#include "game/core/CatalogRecords.h"

namespace game {

// Writes dump["shelves"]: one entry per shelf in the level's registry, in registry order,
//   { "id": its save id ("" when it has none), "furniture": the catalog ID of the piece it is
//     part of (null when none), "isToiletShelf", "isSoapShelf" (a soap dispenser),
//     "products": [record IDs in arrival order], "capacity": products of one slot it holds full }
// and dump["catalog"] = { "products": [{ "ID", "Type" (ToiletPaper, Toilet, Soap, Sink),
//   "IsUnlocked", "Price" (sell price with the player's factor) }] }: the goods, then the
//   products of the furniture folder (use fees, toilets), in catalog order.
void DumpShelves(eng::Json& dump);
void DumpCatalog(eng::Json& dump);

const char* ProductTypeName(ProductTypes type);

}  // namespace game
