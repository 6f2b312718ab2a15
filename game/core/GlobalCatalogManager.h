#pragma once
#include <unordered_map>
#include <vector>

#include "game/core/Single.h"
#include "engine/core/Component.h"
#include "game/core/CatalogRecords.h"

namespace game {

// Loads the catalog once and answers look-ups.
class GlobalCatalogManager : public eng::Component {
  TYPE_INFO(GlobalCatalogManager, eng::Component)
 public:
  static GlobalCatalogManager* Instance() { return SingleInstance<GlobalCatalogManager>(); }

  // Record handles: a reload of the content empties them instead of leaving them dangling.
  std::vector<eng::RecordRef<ProductData>> ToiletProducts;  // product records of the furniture folder
  std::vector<eng::RecordRef<ProductData>> ProductDatas;
  std::vector<eng::RecordRef<CustomerOrderData>> CustomerOrderDatas;
  std::vector<eng::RecordRef<FurnitureData>> FurnitureDatas;
  std::vector<eng::RecordRef<UnlockablePropertyData>> UnlockablePropertyDatas;

  float AveragePriceMultiplierOfProducts() const { return averagePriceMultiplier_; }
  void SetAveragePriceMultiplierOfProducts(float v) { averagePriceMultiplier_ = v; }

  std::vector<FurnitureData*> GetFurnitureDatasType(FurnitureType type) const;
  std::vector<FurnitureData*> GetFurnitureDatasWithoutType(FurnitureType type) const;
  void PriceMultiplierChangedForAProduct(float oldValue, float currentValue);
  FurnitureData* FindFurniture(std::string_view id) const;
  ProductData* FindProduct(std::string_view id) const;  // goods first, then the furniture folder's

  // The number that names a record in saved documents: made from its kind and its ID, so it is
  // the same in every run and whatever its file is called (a renamed file orphans nothing).
  static int CatalogNumber(const ProductData& record);
  static int CatalogNumber(const FurnitureData& record);
  // The loaded record with that number (goods and the furniture folder's products; furniture),
  // or null.
  ProductData* ProductByNumber(int number) const;
  FurnitureData* FurnitureByNumber(int number) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  void NumberRecords();
  float averagePriceMultiplier_ = 1;
  // By handle too: after a reload of the content a number finds nothing until the catalog loads anew.
  std::unordered_map<int, eng::RecordRef<ProductData>> productsByNumber_;
  std::unordered_map<int, eng::RecordRef<FurnitureData>> furnitureByNumber_;
};

}  // namespace game
