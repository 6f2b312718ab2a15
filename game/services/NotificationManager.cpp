/*
 * Keeps reminders in the preference store while the application is paused and clears them when it
 * returns. Initialize loads the texts and subscribes to the pause signal; from then on a pause
 * sends each text through SendNotification to LocalNotifications, and a resume cancels them.
 * LocalNotifications caches nothing: every change reads the whole document with Load, edits that
 * copy and writes it back with Save. The texts and the subscription live in a session service
 * reached through N().
 */
#include "game/services/NotificationManager.h"

#include <algorithm>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/JsonDoc.h"
#include "engine/data/PrefStore.h"
#include "engine/data/Record.h"
#include "game/services/AppManager.h"

namespace game {
namespace {
using Json = nlohmann::json;
using Clock = std::chrono::system_clock;

struct Stored {
  std::vector<LocalNotifications::Channel> channels;
  std::vector<LocalNotifications::Notification> notifications;
};

// The contains test must come first: operator[] on a const Json needs the key to exist.
bool IsInt(const Json& j, const char* k) { return j.contains(k) && j[k].is_number_integer(); }
bool IsText(const Json& j, const char* k) { return j.contains(k) && j[k].is_string(); }

// The stored document, or nothing when it is missing; a document of the wrong shape reads as
// missing with one warning (the text being unreadable JSON is warned about by the reader).
Stored Load() {
  Stored s;
  auto& store = eng::data::Prefs();
  const std::string& key = LocalNotifications::kStoreKey;
  auto doc = eng::data::ReadJsonDocument(store, key);
  if (!doc) return s;
  // Hands back a fresh Stored, not s, so one bad entry also drops the good ones read before it:
  // with two sound channels and a broken third, the result has no channels at all.
  auto damaged = [&] {
    eng::data::WarnOncePerKey("notifications", key,
                              "Local notifications: " + eng::data::QuoteKey(key) +
                                  " does not hold notifications; reading it as none");
    return Stored{};
  };
  if (!doc->is_object()) return damaged();
  // A missing list is allowed and reads as empty; only a list that is there with the wrong type
  // counts as damage.
  if (auto it = doc->find("channels"); it != doc->end()) {
    if (!it->is_array()) return damaged();
    for (const Json& c : *it) {
      // All four fields are checked before they are read, because get throws when the JSON type
      // does not match.
      if (!c.is_object() || !IsText(c, "id") || !IsText(c, "name") || !IsText(c, "description") || !IsInt(c, "importance"))
        return damaged();
      s.channels.push_back({c["id"].get<std::string>(), c["name"].get<std::string>(),
                            c["description"].get<std::string>(), c["importance"].get<int>()});
    }
  }
  if (auto it = doc->find("notifications"); it != doc->end()) {
    if (!it->is_array()) return damaged();
    for (const Json& n : *it) {
      if (!n.is_object() || !IsInt(n, "id") || !IsText(n, "title") || !IsText(n, "text") || !IsText(n, "channel") ||
          !IsInt(n, "fireTimeUtc"))
        return damaged();
      LocalNotifications::Notification x;
      x.id = n["id"].get<int>();
      x.title = n["title"].get<std::string>();
      x.text = n["text"].get<std::string>();
      x.channel = n["channel"].get<std::string>();
      // The time comes from the whole seconds in fireTimeUtc alone; the readable fireTime text is
      // not read back, so editing it in the store changes nothing.
      x.fireTime = Clock::time_point(std::chrono::seconds(n["fireTimeUtc"].get<int64_t>()));
      s.notifications.push_back(std::move(x));
    }
  }
  return s;
}

// Writes both lists every time, so a caller has to start from Load or it would wipe the list it
// did not touch. Fire times lose their fraction of a second: 100.9 seconds after the epoch is
// stored as 100.
void Save(const Stored& s) {
  Json doc = Json::object();
  Json channels = Json::array();
  for (auto& c : s.channels)
    channels.push_back({{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
  Json notes = Json::array();
  for (auto& n : s.notifications)
    notes.push_back({{"id", n.id},
                     {"title", n.title},
                     {"text", n.text},
                     {"channel", n.channel},
                     {"fireTime", NotificationManager::FormatLocalTime(n.fireTime)},
                     {"fireTimeUtc", std::chrono::duration_cast<std::chrono::seconds>(n.fireTime.time_since_epoch()).count()}});
  doc["channels"] = std::move(channels);
  doc["notifications"] = std::move(notes);
  eng::data::WriteJsonDocument(eng::data::Prefs(), LocalNotifications::kStoreKey, doc);
}
}  // namespace

// ---- LocalNotifications -------------------------------------------------------------------

void LocalNotifications::RegisterChannel(const Channel& channel) {
  Stored s = Load();
  auto it = std::find_if(s.channels.begin(), s.channels.end(), [&](const Channel& c) { return c.id == channel.id; });
  // Replaced in place, so an updated channel keeps its position in the list.
  if (it != s.channels.end()) *it = channel;
  else s.channels.push_back(channel);
  Save(s);
}

void LocalNotifications::Schedule(const Notification& notification) {
  Stored s = Load();
  auto it = std::find_if(s.notifications.begin(), s.notifications.end(),
                         [&](const Notification& n) { return n.id == notification.id; });
  if (it != s.notifications.end()) *it = notification;
  else s.notifications.push_back(notification);
  // Sorted on writing, which gives Scheduled its order without a sort on reading: identifiers
  // added as 2, 0, 1 are stored as 0, 1, 2.
  std::sort(s.notifications.begin(), s.notifications.end(), [](auto& a, auto& b) { return a.id < b.id; });
  Save(s);
}

void LocalNotifications::CancelAll() {
  Stored s = Load();
  // Taken before the clear, for the log line; nothing is logged when the list was already empty.
  const std::size_t n = s.notifications.size();
  s.notifications.clear();
  Save(s);
  if (n > 0) eng::Log::Info("Local notifications: cancelled " + std::to_string(n));
}

std::vector<LocalNotifications::Notification> LocalNotifications::Scheduled() { return Load().notifications; }
std::vector<LocalNotifications::Channel> LocalNotifications::Channels() { return Load().channels; }

// ---- NotificationManager ------------------------------------------------------------------

std::string NotificationManager::FormatLocalTime(Clock::time_point t) {
  const std::time_t tt = Clock::to_time_t(t);
  std::tm local{};
  // Fills the caller's own tm, where plain localtime would share a static one between calls.
  localtime_r(&tt, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

namespace {
// The session's notification texts and its pause listener.
struct NotificationState {
  bool initialized = false;
  std::vector<NotificationDetail> notifications;
  eng::Event<bool>::Subscription pauseListener;
};
NotificationState& N() { return eng::Service<NotificationState>(); }
}  // namespace

bool NotificationManager::IsInitialized() { return N().initialized; }
const std::vector<NotificationDetail>& NotificationManager::Notifications() { return N().notifications; }

void NotificationManager::Initialize() {
  auto& n = N();
  if (n.initialized) return;
  // Set before the load, so missing texts are not looked for again this session; the list then
  // stays empty and a pause schedules nothing.
  n.initialized = true;
  if (auto* data = eng::Records::Load<NotificationsData>("Game Resources/Notifications")) n.notifications = data->notifications;
  // Subscribed even when no texts were found, so a resume still clears notifications that an
  // earlier run left in the store.
  n.pauseListener = AppManager::OnApplicationPauseListener().Subscribe([](bool paused) { OnApplicationPause(paused); });
}

void NotificationManager::OnApplicationPause(bool paused) {
  if (paused) ScheduleNotifications();
  else CancelAllNotifications();
}

void NotificationManager::ScheduleNotifications() {
  const auto texts = N().notifications;  // a copy: sending may log, and listeners may change them
  // The position in the list is the identifier, so pausing twice without a resume replaces the
  // entries instead of doubling them: three texts take 0, 1 and 2 both times.
  for (std::size_t i = 0; i < texts.size(); ++i) SendNotification(texts[i], static_cast<int>(i));
}

void NotificationManager::SendNotification(const NotificationDetail& detail, int id) {
  // Repeated for each notification; the identifier is the same, so the one stored channel is just
  // updated.
  LocalNotifications::RegisterChannel({kChannelId, productName, "Generic notifications", 3});
  LocalNotifications::Notification n;
  n.id = id;
  n.title = detail.title;
  n.text = detail.description;
  n.channel = kChannelId;
  // The delay counts from the moment of sending: 90 minutes sent at 10:00:00 gives 11:30:00. The
  // cast brings the sum to the clock's own duration, which fireTime holds.
  n.fireTime = std::chrono::time_point_cast<Clock::duration>(eng::Time::UtcNow() + std::chrono::minutes(detail.deliveryTimeInMinutes));
  LocalNotifications::Schedule(n);
  eng::Log::Info("Notification " + std::to_string(id) + " scheduled for " + FormatLocalTime(n.fireTime));
}

void NotificationManager::CancelAllNotifications() { LocalNotifications::CancelAll(); }

}  // namespace game
