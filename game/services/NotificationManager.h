#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "game/core/CatalogRecords.h"

namespace game {

using NotificationDetail = NotificationsData::Entry;

// The platform's local notifications. A desktop has none to show, so what would be scheduled is
// kept in the preference store (it outlives the process, as real ones do) and logged. A stored
// value that cannot be read counts as no notifications, with one warning.
class LocalNotifications {
 public:
  struct Channel {
    std::string id, name, description;
    int importance = 3;  // "default"
  };
  struct Notification {
    int id = 0;
    std::string title, text, channel;
    std::chrono::system_clock::time_point fireTime;
  };

  // Where they are kept.
  static constexpr const char* kStoreKey = "LocalNotifications";

  // Registering a channel again updates it.
  static void RegisterChannel(const Channel& channel);
  // A notification with the identifier of one already scheduled replaces it.
  static void Schedule(const Notification& notification);
  // Removes every scheduled (and shown) notification; channels stay.
  static void CancelAll();
  // Ordered by identifier.
  static std::vector<Notification> Scheduled();
  static std::vector<Channel> Channels();
};

// Reminders while the game is in the background: when the application is paused every entry of
// "Game Resources/Notifications" is scheduled, when it comes back all are cancelled.
class NotificationManager {
 public:
  static constexpr const char* kChannelId = "channel_id";
  // The channel's name: the application's product name.
  static constexpr const char* productName = "Flushmart";

  // Loads the notification texts once per session and listens to the application's pause signal.
  static void Initialize();
  static bool IsInitialized();
  static void OnApplicationPause(bool paused);
  static void ScheduleNotifications();
  static void SendNotification(const NotificationDetail& detail, int id);
  static void CancelAllNotifications();
  // The texts loaded by Initialize.
  static const std::vector<NotificationDetail>& Notifications();

  // "yyyy-MM-dd HH:mm:ss" in local time, as the log shows fire times.
  static std::string FormatLocalTime(std::chrono::system_clock::time_point t);
};

}  // namespace game
