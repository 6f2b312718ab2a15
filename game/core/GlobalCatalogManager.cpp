/*
 * Loads the catalog's record lists, numbers the product and furniture records for saved documents,
 * and keeps the average price factor of the goods. Awake does the loading in one pass, and its
 * order matters: the saved factors are applied before the average is taken, and the lists are
 * filled before NumberRecords walks them. Afterwards look-ups by ID scan the lists, look-ups by
 * number use the maps, and price changes adjust the average in place.
 */
#include "game/core/GlobalCatalogManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Content.h"

namespace game {
REGISTER_COMPONENT(GlobalCatalogManager)

void GlobalCatalogManager::Awake() {
  if (!ClaimSingle(this)) {
    // A second catalog: its object goes, but it still loads (the lists are shared records).
    world().Destroy(gameObject());
  }
  ProductDatas = eng::RecordRefs(eng::Records::LoadAll<ProductData>("ProductDatas"));
  ToiletProducts = eng::RecordRefs(eng::Records::LoadAll<ProductData>("FurnitureDatas"));
  // Saved price factors apply to the goods; the fee products keep theirs per cabin and sink.
  for (auto& p : ProductDatas) p->SellPriceMultiplier = p->SavedSellPriceMultiplier();
  CustomerOrderDatas = eng::RecordRefs(eng::Records::LoadAll<CustomerOrderData>("OrderDatas"));
  FurnitureDatas = eng::RecordRefs(eng::Records::LoadAll<FurnitureData>("FurnitureDatas"));
  UnlockablePropertyDatas = eng::RecordRefs(eng::Records::LoadAll<UnlockablePropertyData>("UnlockablePropertyDatas"));
  NumberRecords();
  if (ProductDatas.empty()) {
    eng::Log::Error("The catalog has no products; the average price factor stays 1");
    averagePriceMultiplier_ = 1;
  } else {
    // A plain mean over the goods: factors of 1, 1.5 and 0.5 give 3 / 3 = 1. The products in
    // ToiletProducts do not count.
    float sum = 0;
    for (auto& p : ProductDatas) sum += p->SellPriceMultiplier;
    averagePriceMultiplier_ = sum / float(ProductDatas.size());
  }
}

void GlobalCatalogManager::OnDestroy() { ReleaseSingle(this); }

std::vector<FurnitureData*> GlobalCatalogManager::GetFurnitureDatasType(FurnitureType type) const {
  std::vector<FurnitureData*> out;
  for (FurnitureData* f : FurnitureDatas)
    if (f && f->TypeOfFurniture == type) out.push_back(f);
  return out;
}
std::vector<FurnitureData*> GlobalCatalogManager::GetFurnitureDatasWithoutType(FurnitureType type) const {
  std::vector<FurnitureData*> out;
  for (FurnitureData* f : FurnitureDatas)
    if (f && f->TypeOfFurniture != type) out.push_back(f);
  return out;
}
// Adjusts the mean without summing again: with 10 goods, a factor going from 1 to 1.5 adds 0.5 /
// 10 = 0.05. This holds only for a product in ProductDatas, and only if oldValue is the factor the
// average already contains.
void GlobalCatalogManager::PriceMultiplierChangedForAProduct(float oldValue, float currentValue) {
  if (ProductDatas.empty()) return;
  averagePriceMultiplier_ += (currentValue - oldValue) / float(ProductDatas.size());
}
FurnitureData* GlobalCatalogManager::FindFurniture(std::string_view id) const {
  for (FurnitureData* f : FurnitureDatas)
    if (f && f->ID == id) return f;
  return nullptr;
}
ProductData* GlobalCatalogManager::FindProduct(std::string_view id) const {
  for (ProductData* p : ProductDatas)
    if (p && p->ID == id) return p;
  for (ProductData* p : ToiletProducts)
    if (p && p->ID == id) return p;
  return nullptr;
}

// The kind in front keeps a product and a piece of furniture with the same ID apart. Changing the
// prefix or a record's ID changes its number, and saves made with the old number no longer find
// it.
int GlobalCatalogManager::CatalogNumber(const ProductData& record) {
  return eng::data::StableId("ProductData/" + record.ID);
}
int GlobalCatalogManager::CatalogNumber(const FurnitureData& record) {
  return eng::data::StableId("FurnitureData/" + record.ID);
}

// The first record to take a number keeps it, because emplace does not overwrite. Goods are added
// before the furniture folder's products, so they win a clash, in line with FindProduct.
void GlobalCatalogManager::NumberRecords() {
  productsByNumber_.clear();
  furnitureByNumber_.clear();
  auto addProduct = [&](ProductData* p) {
    auto [it, fresh] = productsByNumber_.emplace(CatalogNumber(*p), eng::RecordRef<ProductData>(p));
    // Meeting the same record again, or another with the same ID, is passed over silently; only
    // two different IDs on one number are reported.
    if (!fresh && it->second.Get() != p && it->second->ID != p->ID)
      eng::Log::Error("The products " + it->second->ID + " and " + p->ID +
                      " share a catalog number; saves naming it find " + it->second->ID);
  };
  for (auto& p : ProductDatas)
    if (p) addProduct(p.Get());
  for (auto& p : ToiletProducts)
    if (p) addProduct(p.Get());
  for (auto& ref : FurnitureDatas) {
    FurnitureData* f = ref.Get();
    if (!f) continue;
    auto [it, fresh] = furnitureByNumber_.emplace(CatalogNumber(*f), eng::RecordRef<FurnitureData>(f));
    if (!fresh && it->second.Get() != f && it->second->ID != f->ID)
      eng::Log::Error("The furniture records " + it->second->ID + " and " + f->ID +
                      " share a catalog number; saves naming it find " + it->second->ID);
  }
}

// Null covers both an unknown number and a known one whose handle has been emptied.
ProductData* GlobalCatalogManager::ProductByNumber(int number) const {
  auto it = productsByNumber_.find(number);
  return it == productsByNumber_.end() ? nullptr : it->second.Get();
}
FurnitureData* GlobalCatalogManager::FurnitureByNumber(int number) const {
  auto it = furnitureByNumber_.find(number);
  return it == furnitureByNumber_.end() ? nullptr : it->second.Get();
}

}  // namespace game
