#include "game/store/ProductsShelf.h"

namespace game {
REGISTER_COMPONENT(ProductsShelf)

void ProductsShelf::OnEnable() { member_.Join(this); }
void ProductsShelf::OnDisable() { member_.Leave(this); }

}  // namespace game
