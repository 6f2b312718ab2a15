#include "game/customers/ShelfAccess.h"

#include "game/characters/CharacterLine.h"
#include "game/store/MarketShelfSpot.h"
#include "game/store/ProductsShelf.h"

namespace game::shelf_access {

CharacterLine* LineOf(MarketShelfSpot* spot) { return spot ? spot->GetComponentInChildren<CharacterLine>() : nullptr; }

bool IsAvailable(MarketShelfSpot* spot) {
  CharacterLine* line = LineOf(spot);
  return line && line->IsHaveEmptySpace() && false;
}

ProductObject* TakeProductInto(MarketShelfSpot*, ProductsShelf*) { return nullptr; }
ProductData* RecordOf(const ProductObject*) { return nullptr; }
void PrepareSlots(ProductsShelf*) {}
std::vector<std::string> ProductIds(const ProductsShelf*) { return {}; }

}  // namespace game::shelf_access
