// Orders on their own: the saved time's text, the saved document and how it names records, the
// countdown's text and the waiting times.
#include <chrono>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/JsonDoc.h"
#include "engine/data/PrefStore.h"
#include "game/core/DataManager.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/laptop/LaptopOrder.h"
#include "game/laptop/LaptopOrderManager.h"
#include "game/laptop/LaptopOrderUIManager.h"
#include "tests/game/core/Fixture.h"

namespace {

using namespace std::chrono;
using game::LaptopOrder;
using game::WallTime;

// sys_days counts the days since 1970 in UTC and the clock time is added on top, so no local time
// zone enters. At(1970, 1, 2, 1, 0, 0) is 25 hours after the epoch.
WallTime At(int y, unsigned mo, unsigned d, int h, int mi, int s) {
  return WallTime(sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s});
}

TEST(OrderTimeText, IsMonthDayYearAndTheTwentyFourHourClockAndReadsBack) {
  // The cases cover padding with zeros, a leap day at midnight and the last second of a day. Each
  // is written and read back, so both directions have to agree on the same text.
  struct Case {
    WallTime t;
    const char* text;
  } cases[] = {
      {At(2025, 12, 26, 14, 5, 9), "12/26/2025 14:05:09"},
      {At(2024, 2, 29, 0, 0, 0), "02/29/2024 00:00:00"},
      {At(2031, 1, 1, 23, 59, 59), "01/01/2031 23:59:59"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(game::FormatOrderTime(c.t), c.text);
    auto back = game::ParseOrderTime(c.text);
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(*back, c.t) << c.text;
  }
  // Parts of a second are dropped, not rounded.
  EXPECT_EQ(game::FormatOrderTime(At(2025, 3, 4, 5, 6, 7) + milliseconds(999)), "03/04/2025 05:06:07");
}

TEST(OrderTimeText, WhatIsNotSuchATimeIsRefused) {
  // Apart from the empty string and the plain words, each text is one step away from a good one:
  // month 13, days that month lacks, missing zeros, hour 24, minute 60, a trailing space, a T as
  // separator. 29 February is refused for 2025 but accepted above for 2024.
  for (const char* bad : {"", "13/01/2025 00:00:00", "02/30/2025 10:00:00", "02/29/2025 10:00:00",
                          "1/2/2025 01:02:03", "12/26/2025 24:00:00", "12/26/2025 14:60:00", "12/26/2025 14:05:09 ",
                          "12/26/2025T14:05:09", "next tuesday"})
    EXPECT_FALSE(game::ParseOrderTime(bad)) << "'" << bad << "'";
}

// Rounding up means 00:00 appears only when no time is left: 0.01 s still shows 00:01. Negative
// times stop at zero, and minutes don't roll over into hours, so 3599.5 s becomes 3600 s and shows
// as 60:00.
TEST(OrderTimerText, ShowsTheWholeSecondsLeftRoundedUp) {
  struct Case {
    double left;
    const char* text;
  } cases[] = {{65.4, "01:06"}, {59.3, "01:00"}, {9, "00:09"}, {0.01, "00:01"},
               {0, "00:00"},    {-4, "00:00"},   {3599.5, "60:00"}, {600, "10:00"}};
  for (auto& c : cases) EXPECT_EQ(game::LaptopOrderUIElement::TimerString(c.left), c.text) << c.left;
}

// Records from a content folder of the test's own.
class SavedOrders : public ContentFixture {
 protected:
  void SetUp() override {
    // The base goes first because the records are written into the content folder it provides.
    ContentFixture::SetUp();
    WriteRecords("01_Rolls", "02_Soap");
  }
  void WriteRecords(const std::string& rollsFile, const std::string& soapFile) {
    // The old folder has to go first. Otherwise a call with new file names would leave the earlier
    // files beside them, and the same IDs would exist twice.
    std::filesystem::remove_all(Dir() / "catalog");
    Write("catalog/ProductDatas/" + rollsFile + ".json",
          R"({"type": "ProductData", "ID": "rolls", "BuyPrice": 1.5, "DisplayName": "Rolls"})");
    Write("catalog/ProductDatas/" + soapFile + ".json",
          R"({"type": "ProductData", "ID": "soap", "Type": 2, "BuyPrice": 2, "DisplayName": "Soap"})");
    Write("catalog/FurnitureDatas/01_Cabin.json",
          R"({"type": "FurnitureData", "ID": "cabin", "BuyPrice": 150, "DisplayName": "Cabin"})");
  }
  // Needs a world, so call it after MakeWorld, and write the records before that.
  game::GlobalCatalogManager* Catalog() {
    auto* go = world().CreateObject("Catalog");
    return go->AddComponent<game::GlobalCatalogManager>();
  }
  static game::OrderRecordLookup Lookup(game::GlobalCatalogManager* c) {
    // Both functions hold the bare catalog pointer, so the lookup may be used only while that
    // catalog lives.
    return {[c](int n) { return c->ProductByNumber(n); }, [c](int n) { return c->FurnitureByNumber(n); }};
  }
};

TEST_F(SavedOrders, RecordsAreNamedByNumbersFromTheirIdsSoARenamedFileOrphansNothing) {
  MakeWorld();
  game::GlobalCatalogManager* catalog = Catalog();
  game::ProductData* rolls = catalog->FindProduct("rolls");
  game::ProductData* soap = catalog->FindProduct("soap");
  ASSERT_TRUE(rolls && soap);
  LaptopOrder order;
  // Rolls appears twice, around soap, to show that the saved list keeps both duplicates and order.
  order.Initialize("Order_4", At(2025, 6, 1, 12, 0, 0), {rolls, soap, rolls}, {catalog->FindFurniture("cabin")});
  const eng::Json doc = game::OrdersToJson({&order});
  EXPECT_EQ(doc["Orders"][0]["ID"], "Order_4");
  EXPECT_EQ(doc["Orders"][0]["CompleteTimeString"], "06/01/2025 12:00:00");
  ASSERT_EQ(doc["Orders"][0]["ProductDatas"].size(), 3u);
  // A record is saved as an object with one number, taken from its ID and not from its file name
  // or place in the list.
  EXPECT_EQ(doc["Orders"][0]["ProductDatas"][0], (eng::Json{{"instanceID", game::GlobalCatalogManager::CatalogNumber(*rolls)}}));
  EXPECT_NE(game::GlobalCatalogManager::CatalogNumber(*rolls), game::GlobalCatalogManager::CatalogNumber(*soap));

  // A later run whose files are named otherwise (and load in another order) reads the same order.
  const std::string text = doc.dump();
  // From here on the text alone is carried over. The record pointers from the first world aren't
  // used again.
  NewSession();
  SetUp();
  // SetUp has just written the original names again, and this replaces them. Soap now sorts before
  // rolls, so a number based on load order would bring back the wrong record.
  WriteRecords("09_RenamedRolls", "03_Soap");
  MakeWorld();
  game::GlobalCatalogManager* later = Catalog();
  // The current time passed in is an hour before the due time. If the reader fell back to it, the
  // last check would fail.
  auto orders = game::OrdersFromJson(eng::Json::parse(text), Lookup(later), At(2025, 6, 1, 11, 0, 0));
  ASSERT_EQ(orders.size(), 1u);
  ASSERT_EQ(orders[0].ProductDatas.size(), 3u);
  EXPECT_EQ(orders[0].ProductDatas[0]->ID, "rolls");
  // The new path proves that the record comes from the renamed file and not from something left
  // over.
  EXPECT_EQ(orders[0].ProductDatas[0]->AssetPath(), "catalog/ProductDatas/09_RenamedRolls");
  EXPECT_EQ(orders[0].ProductDatas[1]->ID, "soap");
  EXPECT_EQ(orders[0].ProductDatas[2]->ID, "rolls");
  ASSERT_EQ(orders[0].FurnitureDatas.size(), 1u);
  EXPECT_EQ(orders[0].FurnitureDatas[0]->ID, "cabin");
  EXPECT_EQ(orders[0].CompleteTime, At(2025, 6, 1, 12, 0, 0));
}

TEST_F(SavedOrders, WhatCannotBeReadIsSkippedAndSaidNeverGuessed) {
  MakeWorld();
  game::GlobalCatalogManager* catalog = Catalog();
  const int rolls = game::GlobalCatalogManager::CatalogNumber(*catalog->FindProduct("rolls"));
  // Differs from the due times in the document, so the checks can tell a time that was read from
  // one that was filled in.
  const WallTime now = At(2025, 1, 2, 3, 4, 5);
  // Four entries, each damaged in its own way. The first has one good product among an unknown
  // number, a wrong key and a bare 7, and text in place of its furniture list. The second has no
  // ID, the third isn't an object, and the fourth has a due time that can't be read. The first and
  // the last survive, with what was readable in them.
  eng::Json doc = {{"Orders",
                    {{{"ID", "Order_1"},
                      {"CompleteTimeString", "01/02/2025 03:10:00"},
                      {"ProductDatas", {{{"instanceID", 12345}}, {{"instanceID", rolls}}, {{"nope", 1}}, 7}},
                      {"FurnitureDatas", "not a list"}},
                     {{"CompleteTimeString", "01/02/2025 03:10:00"}},
                     "not an order",
                     {{"ID", "Order_2"}, {"CompleteTimeString", "yesterday"}, {"ProductDatas", {{{"instanceID", rolls}}}}}}}};
  auto orders = game::OrdersFromJson(doc, Lookup(catalog), now);
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].ID, "Order_1");
  // One bad product costs just itself; the order and its good product stay.
  ASSERT_EQ(orders[0].ProductDatas.size(), 1u);
  EXPECT_EQ(orders[0].ProductDatas[0]->ID, "rolls");
  EXPECT_TRUE(orders[0].FurnitureDatas.empty());
  EXPECT_EQ(orders[0].CompleteTime, At(2025, 1, 2, 3, 10, 0));
  // An unreadable due time: due at once, so what was paid for still comes.
  EXPECT_EQ(orders[1].ID, "Order_2");
  EXPECT_EQ(orders[1].CompleteTime, now);
  EXPECT_TRUE(log().Contains("no record has the number 12345"));
  EXPECT_TRUE(log().Contains("without an ID"));
  EXPECT_TRUE(log().Contains("no readable due time"));
  EXPECT_TRUE(log().Contains("FurnitureDatas is not a list"));
  // Damaged saves are reported below the error level, since loading carries on.
  EXPECT_EQ(log().CountLevel(eng::LogLevel::Error), 0);

  // A document of the wrong overall shape gives an empty list instead of a failure.
  EXPECT_TRUE(game::OrdersFromJson(eng::Json::parse("[1, 2]"), Lookup(catalog), now).empty());
  EXPECT_TRUE(log().Contains("no list of orders"));
}

TEST_F(SavedOrders, WaitingTimesFollowTheOrderNumberThenLoop) {
  MakeWorld();
  auto* go = world().CreateObject("Orders");
  auto* m = go->AddComponent<game::LaptopOrderManager>();
  m->orderDurationsByOrderNo = {10, 20};
  m->orderDurationsInLoop = {30, 40, 50};
  // Numbers 0 and 1 use the first list. After that the position in the loop is (n - 2) % 3, so n =
  // 5 starts again at 30 and n = 6 gives 40.
  const float want[] = {10, 20, 30, 40, 50, 30, 40};
  for (int n = 0; n < 7; ++n) EXPECT_FLOAT_EQ(m->OrderDuration(n), want[n]) << n;
}

// The due time comes from the wall clock; while the guided first game runs every order waits 5 s
// but still takes its number.
TEST_F(SavedOrders, AnOrderIsDueItsWaitAfterTheWallClockAndTakesTheNextNumber) {
  MakeWorld();
  // A clock set by hand stands still during the test, so due times can be compared to the second
  // and no order comes due in between.
  auto clock = std::make_shared<eng::ManualClock>(At(2025, 5, 5, 10, 0, 0));
  eng::Time::SetClock(clock);
  game::GlobalCatalogManager* catalog = Catalog();
  auto* go = world().CreateObject("Orders");
  auto* m = go->AddComponent<game::LaptopOrderManager>();
  m->orderDurationsByOrderNo = {10, 20};
  m->orderDurationsInLoop = {30};
  game::ProductData* rolls = catalog->FindProduct("rolls");
  // All three waits count from 10:00:00. The first order would wait 10 s by its number but gets 5
  // during the tutorial. It still uses up number 0, so the second takes 20 from the list and the
  // third 30 from the loop.
  struct Case {
    bool tutorialDone;
    const char* due;
  } cases[] = {{false, "05/05/2025 10:00:05"}, {true, "05/05/2025 10:00:20"}, {true, "05/05/2025 10:00:30"}};
  int n = 0;
  for (auto& c : cases) {
    game::DataManager::SetIsTutorialCompleted(c.tutorialDone);
    m->NewPacksOrdered({rolls}, {});
    ++n;
    EXPECT_EQ(game::LaptopOrderManager::OrderNo(), n);
    // Read back from the store with no other call in between, so ordering has to save by itself.
    auto doc = eng::data::ReadJsonDocument(eng::data::Prefs(), game::LaptopOrderManager::kOrdersKey);
    ASSERT_TRUE(doc);
    ASSERT_EQ((*doc)["Orders"].size(), size_t(n));
    // The ID uses the number before it is raised: when OrderNo gives 1, the newest order is
    // Order_0.
    EXPECT_EQ((*doc)["Orders"][n - 1]["ID"], "Order_" + std::to_string(n - 1));
    EXPECT_EQ((*doc)["Orders"][n - 1]["CompleteTimeString"], c.due) << n;
  }
  // Nothing bought: no order, no number.
  m->NewPacksOrdered({}, {});
  EXPECT_EQ(game::LaptopOrderManager::OrderNo(), n);
  // Each order brings 3 points of experience, so three orders give 9. The empty purchase must add
  // nothing, or the total would be higher.
  EXPECT_FLOAT_EQ(game::DataManager::CurrentLevelExp(), 3.f * float(n));
}

}  // namespace
