/*
 * Fills delivery orders and turns them into JSON and back. On the way out the due time becomes
 * text and the records become catalog numbers; on the way in the text is parsed and the caller's
 * lookup turns the numbers into records again. List entries that name no record are left out one
 * by one, so the rest of their order survives. FormatOrderTime() and ParseOrderTime() must keep to
 * the same 19-character layout, or saved due times can no longer be read.
 */
#include "game/laptop/LaptopOrder.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "game/core/GlobalCatalogManager.h"

namespace game {

// Replaces whatever the order held. CompleteTimeString is not set here; SaveOrders() fills it from
// CompleteTime.
void LaptopOrder::Initialize(std::string id, WallTime completeTime, const std::vector<ProductData*>& products,
                             const std::vector<FurnitureData*>& furnitures) {
  ID = std::move(id);
  CompleteTime = completeTime;
  ProductDatas.clear();
  FurnitureDatas.clear();
  for (auto* p : products) ProductDatas.push_back(eng::RecordRef<ProductData>{p});
  for (auto* f : furnitures) FurnitureDatas.push_back(eng::RecordRef<FurnitureData>{f});
}

double LaptopOrder::SecondsLeft(WallTime now) const {
  return std::chrono::duration<double>(CompleteTime - now).count();
}

std::string FormatOrderTime(WallTime t) {
  using namespace std::chrono;
  // Whole seconds are split into the day and the time since its midnight. 14:05:09.8 is written as
  // 14:05:09, so a reloaded order is due up to a second earlier.
  const auto secs = floor<seconds>(t);
  const auto day = floor<days>(secs);
  const year_month_day ymd{day};
  const hh_mm_ss hms{secs - day};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02d:%02d:%02d", unsigned(ymd.month()), unsigned(ymd.day()),
                int(ymd.year()), int(hms.hours().count()), int(hms.minutes().count()),
                int(hms.seconds().count()));
  return buf;
}

std::optional<WallTime> ParseOrderTime(const std::string& text) {
  using namespace std::chrono;
  int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0, used = 0;
  // %n stores how many characters were read and does not count towards the 6. Comparing it with
  // the length refuses trailing text, and the length of 19 refuses short forms such as "1/2/2025
  // 3:04:05".
  if (std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%n", &mo, &d, &y, &h, &mi, &s, &used) != 6 ||
      used != int(text.size()) || text.size() != 19)
    return std::nullopt;
  const year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
  // The pattern alone lets through "02/30/2025", which ymd.ok() refuses, and a two-character "-1",
  // hence the tests below zero.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) return std::nullopt;
  return WallTime(sys_days{ymd} + hours{h} + minutes{mi} + seconds{s});
}

namespace {
template <class R>
eng::Json Numbers(const std::vector<eng::RecordRef<R>>& refs) {
  eng::Json list = eng::Json::array();
  // An empty reference has no number to write and is passed over.
  for (auto& r : refs)
    if (r) list.push_back({{"instanceID", GlobalCatalogManager::CatalogNumber(*r.Get())}});
  return list;
}

// The records of a saved list; entries that name nothing loaded are logged and left out.
template <class R>
std::vector<eng::RecordRef<R>> Records(const eng::Json& order, const char* key, const std::function<R*(int)>& find,
                                       const std::string& orderId) {
  std::vector<eng::RecordRef<R>> out;
  auto it = order.find(key);
  // A missing or null list counts as empty, without a warning.
  if (it == order.end() || it->is_null()) return out;
  if (!it->is_array()) {
    eng::Log::Warning("Saved order " + orderId + ": " + key + " is not a list; left out");
    return out;
  }
  for (auto& entry : *it) {
    const eng::Json* number = entry.is_object() && entry.contains("instanceID") ? &entry["instanceID"] : nullptr;
    if (!number || !number->is_number_integer()) {
      eng::Log::Warning("Saved order " + orderId + ": an entry of " + key + " names no record (" + entry.dump() +
                        "); skipped");
      continue;
    }
    // An unset lookup is treated like an unknown number; calling an empty std::function would
    // throw.
    R* record = find ? find(number->get<int>()) : nullptr;
    if (!record) {
      eng::Log::Warning("Saved order " + orderId + ": no record has the number " + std::to_string(number->get<int>()) +
                        " (" + key + "); skipped");
      continue;
    }
    out.push_back(eng::RecordRef<R>{record});
  }
  return out;
}
}  // namespace

eng::Json OrdersToJson(const std::vector<const LaptopOrder*>& orders) {
  eng::Json list = eng::Json::array();
  for (const LaptopOrder* o : orders) {
    eng::Json j = eng::Json::object();
    j["ID"] = o->ID;
    j["CompleteTimeString"] = FormatOrderTime(o->CompleteTime);
    j["ProductDatas"] = Numbers(o->ProductDatas);
    j["FurnitureDatas"] = Numbers(o->FurnitureDatas);
    list.push_back(std::move(j));
  }
  return {{"Orders", std::move(list)}};
}

std::vector<LaptopOrder> OrdersFromJson(const eng::Json& doc, const OrderRecordLookup& lookup, WallTime now) {
  std::vector<LaptopOrder> out;
  const eng::Json* orders = doc.is_object() && doc.contains("Orders") ? &doc["Orders"] : nullptr;
  if (!orders || !orders->is_array()) {
    eng::Log::Warning("The saved orders hold no list of orders; none are read");
    return out;
  }
  for (auto& j : *orders) {
    if (!j.is_object() || !j.contains("ID") || !j["ID"].is_string() || j["ID"].get_ref<const std::string&>().empty()) {
      eng::Log::Warning("A saved order without an ID is skipped: " + j.dump());
      continue;
    }
    LaptopOrder o;
    o.ID = j["ID"].get<std::string>();
    o.CompleteTimeString = j.value("CompleteTimeString", std::string());
    if (auto t = ParseOrderTime(o.CompleteTimeString)) {
      o.CompleteTime = *t;
    } else {
      eng::Log::Warning("Saved order " + o.ID + " has no readable due time (\"" + o.CompleteTimeString +
                        "\"); it is due now");
      // With the caller's own `now`, SecondsLeft(now) is exactly 0, which LoadOrders() counts as
      // due.
      o.CompleteTime = now;
    }
    o.ProductDatas = Records<ProductData>(j, "ProductDatas", lookup.product, o.ID);
    o.FurnitureDatas = Records<FurnitureData>(j, "FurnitureDatas", lookup.furniture, o.ID);
    // An order left with no packs is still returned; LoadOrders() is what drops it.
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace game
