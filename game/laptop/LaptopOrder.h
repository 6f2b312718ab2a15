#pragma once
// A delivery order: what was bought on the laptop and when it is due, in wall-clock time (UTC),
// so a delivery counts down while the game is closed.
//
// Saved under "OrdersSave" as {"Orders": [{"ID": "Order_3", "CompleteTimeString":
// "12/26/2025 14:05:09", "ProductDatas": [{"instanceID": n}, ...], "FurnitureDatas": [...]}]}.
// The time is month/day/year hours:minutes:seconds, two digits each but the four-digit year,
// 24-hour clock, UTC. Each bought record is written as its catalog number
// (GlobalCatalogManager::CatalogNumber), which comes from the record's kind and ID: the same in
// every run and whatever the record's file is called.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/data/Record.h"
#include "game/core/CatalogRecords.h"

namespace game {

using WallTime = std::chrono::system_clock::time_point;

class LaptopOrder {
 public:
  std::string ID;
  WallTime CompleteTime{};
  std::string CompleteTimeString;
  // One entry per pack bought; the same record occurs once per pack.
  std::vector<eng::RecordRef<ProductData>> ProductDatas;
  std::vector<eng::RecordRef<FurnitureData>> FurnitureDatas;

  // Copies both lists: the caller may clear its own afterwards.
  void Initialize(std::string id, WallTime completeTime, const std::vector<ProductData*>& products,
                  const std::vector<FurnitureData*>& furnitures);
  bool IsEmpty() const { return ProductDatas.empty() && FurnitureDatas.empty(); }
  // Seconds from `now` until it is due (negative once overdue).
  double SecondsLeft(WallTime now) const;
};

// "MM/dd/yyyy HH:mm:ss" of a UTC time (whole seconds, rounded down).
std::string FormatOrderTime(WallTime t);
// The time of such a text; nullopt when it is not one (wrong shape, a day that does not exist).
std::optional<WallTime> ParseOrderTime(const std::string& text);

// The saved document of a list of orders (CompleteTimeString written from CompleteTime).
eng::Json OrdersToJson(const std::vector<const LaptopOrder*>& orders);

// What reading a saved document needs: the record for a catalog number (null: unknown).
struct OrderRecordLookup {
  std::function<ProductData*(int)> product;
  std::function<FurnitureData*(int)> furniture;
};
// The orders of a saved document, in their saved order. Whatever cannot be read is logged and
// skipped, never guessed: an entry that is not an order, an order without an ID, a record
// number that names nothing loaded (the rest of its order stays). An order whose time cannot be
// read is due at once (`now`), so what was paid for still arrives.
std::vector<LaptopOrder> OrdersFromJson(const eng::Json& doc, const OrderRecordLookup& lookup, WallTime now);

}  // namespace game
