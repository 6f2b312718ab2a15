#pragma once
// What the checkout asks of shelves and products, in one place: the tray (a shelf of its own,
// never saved), the customer's basket and the shop's shelves go through these and nothing else.
#include <string>

#include "engine/core/Math.h"

namespace eng {
class GameObject;
}

namespace game {

class ProductsShelf;
class ProductObject;
class ProductData;

namespace tray_access {

// A shelf of no level: its slots prepared, never loaded or saved.
void PrepareSlots(ProductsShelf* shelf);
// The first product of the shelf, taken off it (it stays where it stands); null when empty.
ProductObject* TakeFirst(ProductsShelf* shelf);
// Onto the shelf's first free place (it hops there); false, changing nothing, when it does not fit.
bool Put(ProductsShelf* shelf, ProductObject* product);
// Off the shelf without destroying it.
void TakeOff(ProductsShelf* shelf, ProductObject* product);
// Every product off the shelf and destroyed.
void DestroyAll(ProductsShelf* shelf);
int Count(const ProductsShelf* shelf);
// The product first in the shelf's order (null when empty).
ProductObject* First(const ProductsShelf* shelf);
// Slot coordinate of a product on its shelf, and the shelf's distance between slots.
eng::Vec2i SlotOf(const ProductObject* product);
eng::Vec2 SlotSpacing(const ProductsShelf* shelf);
// The product's catalog ID ("" without one).
std::string IdOf(const ProductObject* product);
// The product on an object (null when none).
ProductObject* ProductOn(eng::GameObject* go);
eng::GameObject* ObjectOf(ProductObject* product);
// The shelf holds a product of that record.
bool Holds(const ProductsShelf* shelf, const ProductData* record);

}  // namespace tray_access
}  // namespace game
