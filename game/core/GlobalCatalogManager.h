#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "game/core/CatalogRecords.h"

namespace game {

// Loads the catalog once and answers look-ups.
class GlobalCatalogManager : public eng::Component {
  TYPE_INFO(GlobalCatalogManager, eng::Component)
 public:
  static GlobalCatalogManager* Instance() { return instance_.Get(); }

  std::vector<ProductData*> ToiletProducts;  // product records of the furniture folder (fees, toilets)
  std::vector<ProductData*> ProductDatas;
  std::vector<CustomerOrderData*> CustomerOrderDatas;
  std::vector<FurnitureData*> FurnitureDatas;
  std::vector<UnlockablePropertyData*> UnlockablePropertyDatas;

  float AveragePriceMultiplierOfProducts() const { return averagePriceMultiplier_; }
  void SetAveragePriceMultiplierOfProducts(float v) { averagePriceMultiplier_ = v; }

  std::vector<FurnitureData*> GetFurnitureDatasType(FurnitureType type) const;
  std::vector<FurnitureData*> GetFurnitureDatasWithoutType(FurnitureType type) const;
  void PriceMultiplierChangedForAProduct(float oldValue, float currentValue);
  FurnitureData* FindFurniture(std::string_view id) const;
  ProductData* FindProduct(std::string_view id) const;  // goods first, then the furniture folder's

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline eng::Ref<GlobalCatalogManager> instance_;
  float averagePriceMultiplier_ = 1;
};

}  // namespace game
