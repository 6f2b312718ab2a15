#include "game/store/ProductsShelf.h"

namespace game {
REGISTER_COMPONENT(ProductsShelf)

}  // namespace game
