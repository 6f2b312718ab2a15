/*
 * Keeps one running report of units sold and money in cents until TakeReport hands it over. Float
 * amounts are turned into cents before they are added, so long sums gather no float error.
 */
#include "game/progression/DayEndManager.h"

#include "engine/core/World.h"
#include "game/core/CatalogRecords.h"
#include "game/core/Money.h"

namespace game {
REGISTER_COMPONENT(DayEndManager)

void DayEndManager::Awake() {
  if (!ClaimSingle(this)) world().Destroy(gameObject());
}

void DayEndManager::OnDestroy() {
  ReleaseSingle(this);
}

void DayEndManager::AddAProductAsSold(const ProductData* product) {
  if (product) AddAProductAsSold(product->ID, product->DisplayName, product->DisplayIcon);
}

void DayEndManager::AddAProductAsSold(const std::string& id, const std::string& displayName,
                                      const std::string& displayIcon) {
  for (SoldProduct& s : report_.soldProducts)
    if (s.id == id) {
      // Three sales of one id give one line with count 3, which keeps the name and icon of the
      // first sale.
      ++s.count;
      return;
    }
  report_.soldProducts.push_back({id, displayName, displayIcon, 1});
}

void DayEndManager::IncreaseTotalGain(float value) { IncreaseTotalGainCents(money::ToCents(value)); }
void DayEndManager::IncreaseTotalSpend(float value) { IncreaseTotalSpendCents(money::ToCents(value)); }
float DayEndManager::TotalGain() const { return money::FromCents(report_.totalGainCents); }
float DayEndManager::TotalSpend() const { return money::FromCents(report_.totalSpendCents); }

DayEndManager::Report DayEndManager::TakeReport() {
  Report r = std::move(report_);
  // Moving only copies the integer totals, so without a fresh report they would be counted again.
  report_ = Report{};
  return r;
}

}  // namespace game
