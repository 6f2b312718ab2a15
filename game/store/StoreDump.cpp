/*
 * Turns the level's shelves and the catalog's products into JSON for a state dump. Each dump
 * function builds its own array and stores it under its own key, so the two can be called in
 * either order. Both only read the game and hold no state between calls.
 */
#include "game/store/StoreDump.h"

#include "game/core/GlobalCatalogManager.h"
#include "game/core/LevelController.h"
#include "game/furniture/Furniture.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductShelfSoap.h"
#include "game/store/ProductsShelf.h"

namespace game {

const char* ProductTypeName(ProductTypes type) {
  switch (type) {
    case ProductTypes::ToiletPaper: return "ToiletPaper";
    case ProductTypes::Toilet: return "Toilet";
    case ProductTypes::Soap: return "Soap";
    case ProductTypes::Sink: return "Sink";
  }
  // Reached only by a value outside the four cases above.
  return "Unknown";
}

void DumpShelves(eng::Json& dump) {
  eng::Json list = eng::Json::array();
  if (LevelController* level = LevelController::Current())
    for (auto& ref : level->productsShelves) {
      ProductsShelf* shelf = ref.Get();
      if (!shelf) continue;
      eng::Json ids = eng::Json::array();
      for (ProductObject* p : shelf->Products()) ids.push_back(p->ID());
      Furniture* piece = shelf->GetComponentInParent<Furniture>();
      // "furniture" is also null when the piece has no catalog record.
      list.push_back({{"id", shelf->Id()},
                      {"furniture", piece && piece->Data() ? eng::Json(piece->Data()->ID) : eng::Json()},
                      {"isToiletShelf", shelf->IsToiletShelf},
                      {"isSoapShelf", dynamic_cast<ProductShelfSoap*>(shelf) != nullptr},
                      {"products", ids},
                      {"capacity", shelf->Capacity()}});
    }
  // Written even without a level, so the key then holds an empty array instead of being absent.
  dump["shelves"] = list;
}

void DumpCatalog(eng::Json& dump) {
  eng::Json products = eng::Json::array();
  if (auto* catalog = GlobalCatalogManager::Instance())
    for (auto* list : {&catalog->ProductDatas, &catalog->ToiletProducts})
      for (ProductData* p : *list)
        if (p)
          products.push_back({{"ID", p->ID},
                              {"Type", ProductTypeName(p->Type)},
                              {"IsUnlocked", p->IsUnlocked()},
                              {"Price", p->SellPrice()}});
  // Without a catalog this is an empty list.
  dump["catalog"] = {{"products", products}};
}

}  // namespace game
