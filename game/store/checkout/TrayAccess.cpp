#include "game/store/checkout/TrayAccess.h"

#include "game/store/ProductsShelf.h"

namespace game::tray_access {

// The shop's shelves do not hold products yet: nothing is ever found on them.
void PrepareSlots(ProductsShelf*) {}
ProductObject* TakeFirst(ProductsShelf*) { return nullptr; }
bool Put(ProductsShelf*, ProductObject*) { return false; }
void TakeOff(ProductsShelf*, ProductObject*) {}
void DestroyAll(ProductsShelf*) {}
int Count(const ProductsShelf*) { return 0; }
ProductObject* First(const ProductsShelf*) { return nullptr; }
eng::Vec2i SlotOf(const ProductObject*) { return {0, 0}; }
eng::Vec2 SlotSpacing(const ProductsShelf*) { return {0.1f, 0.1f}; }
std::string IdOf(const ProductObject*) { return {}; }
ProductObject* ProductOn(eng::GameObject*) { return nullptr; }
eng::GameObject* ObjectOf(ProductObject*) { return nullptr; }
bool Holds(const ProductsShelf*, const ProductData*) { return false; }

}  // namespace game::tray_access
