/*
 * Replaces the return reminders after each start of the game. on_start runs RegisterNotify on the
 * one claimed instance; after its wait it counts a start made from a reminder, then rebuilds the
 * channel and schedules the new set. CreatNotifyChannel must run before ShowNotifications, because
 * it cancels everything pending and registers the channel the new reminders name.
 */
#include "services/notifications_manager.hpp"

#include "core/saved_keys.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/single_instance.hpp"
#include "platform/services/services.hpp"
#include "platform/time/wall_clock.hpp"

namespace zorbelin {

ZB_REGISTER(NotificationsManager) {}

namespace {

constexpr const char* kChannelId = "notify_1";
constexpr const char* kStartNotify = "start_notify";

}  // namespace

void NotificationsManager::on_created() {
  engine::claim_single_instance(*this, instance);
}

void NotificationsManager::on_start() {
  if (instance.get() != this) return;
  start_routine(RegisterNotify());
}

// The wait is on the services' wall clock, not game time: a paused level or a slowed-down explosion must
// not hold the reminders back.
engine::Routine NotificationsManager::RegisterNotify() {
  // The end is fixed once, so uneven frames do not add up; the small tolerance below absorbs
  // rounding in the clock.
  const double until = engine::WallClock::now() + kRegisterDelay;
  while (engine::WallClock::now() + 1e-9 < until) co_await engine::next_frame();

  engine::NotificationService& service = engine::Services::notifications();
  // Holds the count so far, 0 when nothing is saved, so the first such start stores 1.
  const int started_from_reminder = Prefs::get(kStartNotify, 0);
  if (service.opened_from()) Prefs::set(kStartNotify, started_from_reminder + 1);
  CreatNotifyChannel();
  ShowNotifications();
}

void NotificationsManager::CreatNotifyChannel() {
  engine::NotificationService& service = engine::Services::notifications();
  service.cancel_all();
  service.cancel_all_shown();
  service.delete_channel(kChannelId);
  engine::NotificationChannel channel;
  channel.id = kChannelId;
  channel.name = "Default Channel";
  channel.description = "Generic notifications";
  channel.importance = 4;
  channel.lockscreen_visibility = 1;
  service.register_channel(channel);
}

void NotificationsManager::ShowNotifications() {
  engine::LocalNotification n;
  n.title = "Zorbelin";
  n.text = "Hey you, have many levels waiting for you to solve!";
  n.small_icon = "icon_0";
  n.large_icon = "icon_1";
  n.color = {1, 0, 0, 1};
  n.channel = kChannelId;
  // The delay is in seconds: 30 hours become 108000.
  for (int hours : kReminderHours) engine::Services::notifications().schedule(n, hours * 3600.0);
}

}  // namespace zorbelin
