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
// One product off the spot's shelves (a random one of the first shelf holding any), taken off
// that shelf; `from` tells which. Null when all are empty.
ProductObject* TakeProduct(MarketShelfSpot* spot, ProductsShelf** from);
// Into a free place of the shelf (it jumps there); false when it does not fit.
bool Put(ProductsShelf* shelf, ProductObject* product);
// The product's catalog record.
ProductData* RecordOf(const ProductObject* product);
// Gone from the world for good.
void Destroy(ProductObject* product);
// A shelf of no level (a basket): its slots prepared, never loaded or saved.
void PrepareSlots(ProductsShelf* shelf);
// The ids of the products it holds, in order.
std::vector<std::string> ProductIds(const ProductsShelf* shelf);

}  // namespace shelf_access
}  // namespace game
