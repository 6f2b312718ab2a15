/*
 * Follows reminders from the content file to the stored schedule. Initialize loads the entries and
 * listens for application pauses; a pause schedules each entry relative to the current time, and a
 * resume cancels them. The schedule lives in the preference store as a text document, so it can
 * outlast a run and must cope with damaged values. A manual clock makes the fire times exact.
 */
#include <cstdlib>
#include <ctime>

#include "ServicesFixture.h"
#include "engine/data/SqlitePrefStore.h"
#include "game/services/AppManager.h"
#include "game/services/NotificationManager.h"

using game::LocalNotifications;
using game::NotificationManager;
using Clock = std::chrono::system_clock;

namespace {
class NotificationTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // The log prints calendar times, so the zone is fixed to keep the expected texts the same on
    // any machine. tzset makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2024-03-01 12:00:00 UTC
    clock = std::make_shared<eng::ManualClock>(Clock::from_time_t(1709294400));
    eng::Time::SetClock(clock);
    Write("Game Resources/Notifications.json", R"({
      "type": "NotificationsData",
      "notifications": [
        {"title": "Your shop misses you!", "description": "Customers are waiting at the door.", "deliveryTimeInMinutes": 240},
        {"title": "Deliveries arrived", "description": "Your packs are waiting outside.", "deliveryTimeInMinutes": 1440}
      ]})");
  }
  // A fresh session over the same content and saved-game folder (a later run, or the next case).
  void Fresh() {
    // The new session comes first, because SetUp then installs the content root, mixer and clock
    // for it. The clock is a new one and starts again at 12:00.
    NewSession();
    SetUp();
  }
  // The application goes to the background or comes back, as the platform reports it.
  void AppPaused(bool paused) { world().Pause(paused); }
  // Shared with eng::Time, so advancing it here moves the time that scheduling sees.
  std::shared_ptr<eng::ManualClock> clock;
};
}  // namespace

TEST_F(NotificationTest, PausingSchedulesEveryEntryAndResumingCancelsThem) {
  // AppManager turns the pause of the world into the listener call. Tests without it call the
  // listener themselves.
  world().CreateObject("App")->AddComponent<game::AppManager>();
  NotificationManager::Initialize();
  ASSERT_EQ(NotificationManager::Notifications().size(), 2u);
  eng::LogCapture log;
  AppPaused(true);
  // 240 minutes after 12:00 is 16:00 the same day; 1440 minutes is a full day, hence 12:00 on 2
  // March.
  EXPECT_TRUE(log.Contains("Notification 0 scheduled for 2024-03-01 16:00:00")) << log.Joined();
  EXPECT_TRUE(log.Contains("Notification 1 scheduled for 2024-03-02 12:00:00")) << log.Joined();
  auto all = LocalNotifications::Scheduled();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, 0);
  EXPECT_EQ(all[0].title, "Your shop misses you!");
  EXPECT_EQ(all[0].text, "Customers are waiting at the door.");
  EXPECT_EQ(all[0].channel, "channel_id");
  EXPECT_EQ(all[0].fireTime, Clock::from_time_t(1709294400 + 240 * 60));
  EXPECT_EQ(all[1].id, 1);
  EXPECT_EQ(all[1].fireTime, Clock::from_time_t(1709294400 + 1440 * 60));
  auto channels = LocalNotifications::Channels();
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0].id, "channel_id");
  EXPECT_EQ(channels[0].name, NotificationManager::productName);
  EXPECT_EQ(channels[0].description, "Generic notifications");
  EXPECT_EQ(channels[0].importance, 3);

  AppPaused(false);
  EXPECT_TRUE(LocalNotifications::Scheduled().empty());
  // Cancelling removes the notifications but leaves the channel registered.
  EXPECT_EQ(LocalNotifications::Channels().size(), 1u);
}

TEST_F(NotificationTest, PausingTwiceReplacesNeverDuplicates) {
  NotificationManager::Initialize();
  NotificationManager::Initialize();  // loads and listens once
  eng::LogCapture log;
  game::AppManager::OnApplicationPauseListener()(true);
  clock->Advance(std::chrono::minutes(30));
  game::AppManager::OnApplicationPauseListener()(true);
  // Two pauses give two lines. Had the second Initialize added another listener, there would be
  // four.
  EXPECT_EQ(log.Count("Notification 0 scheduled for"), 2) << log.Joined();
  auto all = LocalNotifications::Scheduled();
  ASSERT_EQ(all.size(), 2u);
  // The entry keeps its id and moves to 16:30, because its delay counts again from the later pause
  // at 12:30.
  EXPECT_EQ(all[0].fireTime, Clock::from_time_t(1709294400 + 30 * 60 + 240 * 60));  // the later one
  EXPECT_EQ(LocalNotifications::Channels().size(), 1u);
  game::AppManager::OnApplicationPauseListener()(false);
  EXPECT_TRUE(LocalNotifications::Scheduled().empty());
}

TEST_F(NotificationTest, ScheduledNotificationsSurviveAReloadOfTheStore) {
  const fs::path db = dir / "prefs.db";
  // A store on disk takes the place of the one in memory, since the schedule has to be read back
  // after the session is replaced.
  eng::data::SetPrefs(std::make_unique<eng::data::SqlitePrefStore>(db));
  NotificationManager::Initialize();
  NotificationManager::ScheduleNotifications();
  // The id 999 stays clear of the entries, which use their index, 0 and 1, as id.
  NotificationManager::SendNotification({"Test", "Test Notification", 1}, 999);
  Fresh();  // a new run
  eng::data::SetPrefs(std::make_unique<eng::data::SqlitePrefStore>(db));
  auto all = LocalNotifications::Scheduled();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].title, "Deliveries arrived");
  // It is due first, at 12:01, yet comes last, so the list is not sorted by fire time.
  EXPECT_EQ(all[2].id, 999);
  EXPECT_EQ(all[2].text, "Test Notification");
  EXPECT_EQ(all[2].fireTime, Clock::from_time_t(1709294400 + 60));
  EXPECT_EQ(LocalNotifications::Channels().size(), 1u);
  // The stored document is readable by a person too.
  const std::string text = eng::data::Prefs().GetString(LocalNotifications::kStoreKey);
  EXPECT_NE(text.find("2024-03-01 12:01:00"), std::string::npos) << text;
}

TEST_F(NotificationTest, ADamagedStoredValueReadsAsNoneWithOneWarning) {
  struct Case {
    const char* what;
    std::function<void(const std::string& key)> damage;
  };
  // The cases run from broken syntax through valid documents of the wrong shape to a preference of
  // another type. Each has to end as an empty schedule, not as an error.
  const Case cases[] = {
      {"cut short", [](const std::string& k) { eng::data::Prefs().SetString(k, R"({"notifications":[{"id":0,"ti)"); }},
      {"wrong shape", [](const std::string& k) { eng::data::Prefs().SetString(k, R"({"notifications":{"id":0}})"); }},
      {"wrong entry", [](const std::string& k) {
         eng::data::Prefs().SetString(k, R"({"notifications":[{"id":"zero","title":1,"text":"","channel":"","fireTimeUtc":0}]})");
       }},
      {"not a document", [](const std::string& k) { eng::data::Prefs().SetString(k, "[1,2,3]"); }},
      {"not a string", [](const std::string& k) { eng::data::Prefs().SetInt(k, 7); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new session for each case lets its single warning be counted on its own.
    Fresh();
    c.damage(LocalNotifications::kStoreKey);
    eng::LogCapture log;
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
    // The second read finds the same damage but must not warn again.
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 1) << log.Joined();
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 0) << log.Joined();
    // Scheduling again writes a good document over it.
    NotificationManager::SendNotification({"Test", "Test Notification", 1}, 999);
    ASSERT_EQ(LocalNotifications::Scheduled().size(), 1u);
    EXPECT_EQ(LocalNotifications::Scheduled()[0].id, 999);
  }
}

TEST_F(NotificationTest, WithoutTheirTextsNothingIsScheduled) {
  // SetUp has already written the file, so it is removed here before Initialize looks for it.
  fs::remove(dir / "Game Resources/Notifications.json");
  eng::LogCapture log;
  NotificationManager::Initialize();
  EXPECT_TRUE(log.Contains("Game Resources/Notifications")) << log.Joined();  // reported by the content store
  EXPECT_TRUE(NotificationManager::Notifications().empty());
  // A pause with no entries loaded must pass without scheduling anything.
  game::AppManager::OnApplicationPauseListener()(true);
  EXPECT_TRUE(LocalNotifications::Scheduled().empty());
}
