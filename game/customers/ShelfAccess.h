#pragma once
// What the customers ask of the shop's shelves and shelf spots, in one place: the shopping
// behaviours, the manager and the dump go through these and nothing else of the shelves.
#include <string>
#include <vector>

namespace game {

class CharacterLine;
class MarketShelfSpot;
class ProductsShelf;
class ProductObject;
class ProductData;

namespace shelf_access {

// The queue in front of the spot (null when it has none).
CharacterLine* LineOf(MarketShelfSpot* spot);
// A place free in its line and at least one of its shelves holding a product.
bool IsAvailable(MarketShelfSpot* spot);
// One product off the spot's shelves (a random one of the first shelf holding any that the
// basket has room for) moved into `basket`. Null, with nothing moved, when there is none.
ProductObject* TakeProductInto(MarketShelfSpot* spot, ProductsShelf* basket);
// The product's catalog record.
ProductData* RecordOf(const ProductObject* product);
// A shelf of no level (a basket): its slots prepared, never loaded or saved.
void PrepareSlots(ProductsShelf* shelf);
// The ids of the products it holds, in order.
std::vector<std::string> ProductIds(const ProductsShelf* shelf);

}  // namespace shelf_access
}  // namespace game
