// The desktop's reminder schedule: the local notifications the game has asked for, kept in one JSON
// file in the user data folder so that a later process (--reminders, --deliver-reminders, a systemd
// timer) sees them. The file is always replaced as a whole (a temporary file renamed over it), so a
// reader finds either the old schedule or the new one, never half of one.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/services/services.hpp"

namespace engine {

struct Reminder {
  int id = 0;
  LocalNotification notification;
  double due = 0;          // wall-clock seconds since 1970
  bool delivered = false;  // posted to the desktop already
};

class ReminderSchedule {
 public:
  using Log = std::function<void(const std::string&)>;

  static constexpr const char* kFileName = "reminders.json";
  static std::filesystem::path file_in(const std::filesystem::path& user_folder);

  // Reads the file; a missing one is an empty schedule. An unreadable one is set aside (".broken") with one
  // log line, and the schedule starts empty.
  static ReminderSchedule load(const std::filesystem::path& file, const Log& log);
  // Writes the whole schedule; false (and one log line) when the folder cannot be written.
  bool save(const Log& log) const;

  int add(const LocalNotification& notification, double due);
  void drop_pending();                           // every reminder not delivered yet
  void drop_delivered();                         // every reminder already posted
  std::vector<Reminder*> due_at(double now);     // pending and due, earliest first
  std::vector<const Reminder*> pending() const;  // earliest first

  std::map<std::string, NotificationChannel> channels;
  std::vector<Reminder> reminders;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  int next_id_ = 1;
};

}  // namespace engine
