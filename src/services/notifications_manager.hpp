// Return reminders: fifteen seconds into every start of the game, the reminders an earlier run left are
// replaced by nine new ones between 30 and 1350 hours ahead, and a start that came from tapping one is
// counted in "start_notify".
#pragma once

#include "platform/object/behaviour.hpp"
#include "platform/time/routine.hpp"

namespace zorbelin {

class NotificationsManager : public engine::Behaviour {
 public:
  static inline engine::Ref<NotificationsManager> instance;

  // Hours after scheduling at which the reminders fire, in the order they are scheduled.
  static constexpr int kReminderHours[] = {30, 60, 90, 600, 750, 900, 1050, 1200, 1350};
  // Wall-clock seconds after the start before anything is cancelled or scheduled.
  static constexpr double kRegisterDelay = 15.0;

  void on_created() override;
  void on_start() override;

  engine::Routine RegisterNotify();
  void CreatNotifyChannel();
  void ShowNotifications();
};

}  // namespace zorbelin
