/*
 * Passes tray operations on to the shelf and product classes, putting a null check in front of
 * each. With a null shelf or product the actions do nothing and the queries give a neutral value,
 * so callers need no check of their own. No state is kept here.
 */
#include "game/store/checkout/TrayAccess.h"

#include "engine/core/GameObject.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductsShelf.h"

namespace game::tray_access {

void PrepareSlots(ProductsShelf* shelf) {
  if (shelf) shelf->InitializeSpaceMatrix();
}
ProductObject* TakeFirst(ProductsShelf* shelf) { return shelf ? shelf->GetFirstProduct(true) : nullptr; }
// False stands for a null argument as well as for a shelf that did not take the product.
bool Put(ProductsShelf* shelf, ProductObject* product) { return shelf && product && shelf->TryToAddAProduct(product); }
void TakeOff(ProductsShelf* shelf, ProductObject* product) {
  if (shelf && product) shelf->RemoveTargetProduct(product, false);
}
void DestroyAll(ProductsShelf* shelf) {
  if (shelf) shelf->RemoveAllProducts(true);
}
int Count(const ProductsShelf* shelf) { return shelf ? shelf->GetProductsCount() : 0; }
ProductObject* First(const ProductsShelf* shelf) {
  if (!shelf) return nullptr;
  // The vector is a local copy, but the pointer returned is to the product itself and outlives it.
  const std::vector<ProductObject*> all = shelf->Products();
  return all.empty() ? nullptr : all.front();
}
// The result for null looks the same as a product in slot 0, 0.
eng::Vec2i SlotOf(const ProductObject* product) { return product ? product->MatrixCoordinate() : eng::Vec2i{0, 0}; }
eng::Vec2 SlotSpacing(const ProductsShelf* shelf) { return shelf ? shelf->offsetBetweenMatrixSpaces : eng::Vec2{0, 0}; }
std::string IdOf(const ProductObject* product) { return product ? product->ID() : std::string(); }
ProductObject* ProductOn(eng::GameObject* go) { return go ? go->GetComponent<ProductObject>() : nullptr; }
eng::GameObject* ObjectOf(ProductObject* product) { return product ? product->gameObject() : nullptr; }
// Only the shelf is checked; a null record is passed on to it.
bool Holds(const ProductsShelf* shelf, const ProductData* record) { return shelf && shelf->IsHaveTargetProduct(record); }

}  // namespace game::tray_access
