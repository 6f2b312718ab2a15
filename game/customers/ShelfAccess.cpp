/*
 * Passes calls through to shelves and shelf spots, answering a null argument with null, false, an
 * empty list or no action, so callers need not check first.
 */
#include "game/customers/ShelfAccess.h"

#include "game/store/MarketShelfSpot.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductsShelf.h"

namespace game::shelf_access {

CharacterLine* LineOf(MarketShelfSpot* spot) { return spot ? spot->ShelfLine() : nullptr; }

bool IsAvailable(MarketShelfSpot* spot) { return spot && spot->IsAvailable(); }

ProductObject* TakeProductInto(MarketShelfSpot* spot, ProductsShelf* basket) {
  return spot && basket ? spot->TakeRandomProductInto(*basket) : nullptr;
}

ProductData* RecordOf(const ProductObject* product) { return product ? product->Data() : nullptr; }

void PrepareSlots(ProductsShelf* shelf) {
  if (shelf) shelf->InitializeSpaceMatrix();
}

std::vector<std::string> ProductIds(const ProductsShelf* shelf) {
  std::vector<std::string> out;
  // A product held twice gives its id twice; the entries themselves must not be null.
  if (shelf)
    for (ProductObject* p : shelf->Products()) out.push_back(p->ID());
  return out;
}

}  // namespace game::shelf_access
