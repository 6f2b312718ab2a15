#pragma once
// What the shop sold, earned and spent since the last day report: every completed checkout adds
// its net money and its products here, every purchase its price. The day report reads the
// totals and starts them again (TakeReport); until then they keep growing, over several days if
// need be. Nothing of it is saved. Money is summed in whole cents.
//
// One per level (the level's "DayEndManager" object); a second one removes its own object.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/Single.h"

namespace game {

class ProductData;

class DayEndManager : public eng::Component {
  TYPE_INFO(DayEndManager, eng::Component)
 public:
  // One line of the report: a product (by its catalog ID) and the units sold, in the order
  // products were first sold.
  struct SoldProduct {
    std::string id, displayName, displayIcon;
    int count = 0;
  };
  struct Report {
    std::vector<SoldProduct> soldProducts;
    int64_t totalGainCents = 0, totalSpendCents = 0;
  };

  static DayEndManager* Instance() { return SingleInstance<DayEndManager>(); }

  void Awake() override;
  void OnDestroy() override;

  // One unit of `product` sold.
  void AddAProductAsSold(const ProductData* product);
  // The same by what the report shows of it (a sale keeps these when its order is set).
  void AddAProductAsSold(const std::string& id, const std::string& displayName, const std::string& displayIcon);
  // Money taken at the checkout (the net of a sale) and money spent (a purchase).
  void IncreaseTotalGain(float value);
  void IncreaseTotalGainCents(int64_t cents) { report_.totalGainCents += cents; }
  void IncreaseTotalSpend(float value);
  void IncreaseTotalSpendCents(int64_t cents) { report_.totalSpendCents += cents; }

  float TotalGain() const;
  float TotalSpend() const;
  const std::vector<SoldProduct>& SoldProducts() const { return report_.soldProducts; }
  const Report& Current() const { return report_; }
  // The report's figures; the counting starts again from nothing.
  Report TakeReport();

 private:
  Report report_;
};

}  // namespace game
