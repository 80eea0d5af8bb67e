/*
 * Keeps reminders and channels in memory and converts them to and from one JSON file. load()
 * builds a schedule and remembers its path; adding and dropping change memory only, so a change
 * lasts only if save() follows. due_at() gives access to the stored reminders themselves, so that
 * a caller can mark them delivered before saving.
 */
#include "platform/services/reminder_schedule.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/services/notification_json.hpp"
#include "platform/time/wall_clock.hpp"

namespace engine {

namespace {

using nlohmann::json;

// Only the id is required. A missing id or a field of the wrong type throws, and load() then sets
// the whole file aside.
NotificationChannel channel_from(const json& j) {
  NotificationChannel c;
  c.id = j.at("id").get<std::string>();
  c.name = j.value("name", "");
  c.description = j.value("description", "");
  c.importance = j.value("importance", 3);
  c.lockscreen_visibility = j.value("visibility", 0);
  c.can_bypass_dnd = j.value("bypass_dnd", false);
  c.can_show_badge = j.value("badge", false);
  c.enable_lights = j.value("lights", false);
  c.enable_vibration = j.value("vibration", false);
  c.vibration_pattern = j.value("vibration_pattern", std::vector<long>{});
  return c;
}

// The due time is stored as text in whole seconds, so a fraction is lost: 100.7 is written as
// 1970-01-01T00:01:40Z and read back as 100.
json reminder_json(const Reminder& r) {
  json j = to_json(r.notification);
  j["id"] = r.id;
  j["due"] = WallClock::format(r.due);
  j["delivered"] = r.delivered;
  return j;
}

Reminder reminder_from(const json& j) {
  Reminder r;
  r.id = j.at("id").get<int>();
  auto due = WallClock::parse(j.at("due").get<std::string>());
  // Caught in load(), so a single bad time rejects the whole file, not just this reminder.
  if (!due) throw std::runtime_error("reminder " + std::to_string(r.id) + " has no valid due time");
  r.due = *due;
  r.delivered = j.value("delivered", false);
  LocalNotification& n = r.notification;
  n.channel = j.value("channel", "");
  n.title = j.at("title").get<std::string>();
  n.text = j.value("text", "");
  n.small_icon = j.value("small_icon", "");
  n.large_icon = j.value("large_icon", "");
  n.color = j.value("color", std::array<float, 4>{0, 0, 0, 0});
  return r;
}

}  // namespace

std::filesystem::path ReminderSchedule::file_in(const std::filesystem::path& user_folder) {
  // An empty folder means the current directory.
  return (user_folder.empty() ? std::filesystem::path(".") : user_folder) / kFileName;
}

ReminderSchedule ReminderSchedule::load(const std::filesystem::path& file, const Log& log) {
  ReminderSchedule s;
  s.file_ = file;
  std::ifstream in(file, std::ios::binary);
  if (!in) return s;
  try {
    std::stringstream text;
    text << in.rdbuf();
    json j = json::parse(text.str());
    for (const json& c : j.at("channels")) {
      NotificationChannel channel = channel_from(c);
      // If two channels share an id, the later one in the file wins.
      s.channels[channel.id] = channel;
    }
    for (const json& r : j.at("reminders")) s.reminders.push_back(reminder_from(r));
    s.next_id_ = j.value("next_id", 1);
    // Keeps new ids clear of stored ones even if next_id is missing or too low: with next_id 3 and
    // a reminder 7, the next id is 8.
    for (const Reminder& r : s.reminders) s.next_id_ = std::max(s.next_id_, r.id + 1);
  } catch (const std::exception& e) {
    in.close();
    std::filesystem::path aside = file;
    aside += ".broken";
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    log("the reminder schedule " + file.string() + " is unreadable (" + e.what() + "); kept as " +
        aside.filename().string() + ", starting an empty one");
    // A fresh object, because s may already hold channels and reminders read before the error.
    ReminderSchedule empty;
    empty.file_ = file;
    return empty;
  }
  return s;
}

bool ReminderSchedule::save(const Log& log) const {
  json j{{"next_id", next_id_}, {"channels", json::array()}, {"reminders", json::array()}};
  for (const auto& [id, c] : channels) j["channels"].push_back(to_json(c));
  for (const Reminder& r : reminders) j["reminders"].push_back(reminder_json(r));
  const std::string text = j.dump(2) + "\n";

  // The temporary file sits beside the real one, so the rename stays within one file system and
  // can replace the file in one step.
  std::filesystem::path tmp = file_;
  tmp += ".tmp";
  auto fail = [&](const std::string& what) {
    log("the reminder schedule was not saved to " + file_.string() + ": " + what);
    ::unlink(tmp.c_str());
    return false;
  };
  std::error_code ec;
  // The error code is not checked here; if the folder is still missing, open() fails and its
  // reason is logged.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(std::strerror(errno));
  std::size_t written = 0;
  // write() may take only part of the text. If 600 of 1000 bytes go out, the next round starts at
  // byte 600 and asks for 400. An interrupted call is simply repeated.
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close() may change errno.
      int err = errno;
      ::close(fd);
      return fail(std::strerror(err));
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) return fail(std::strerror(errno));
  // Comes after fsync(), so the new name never points at text that has not been flushed.
  std::filesystem::rename(tmp, file_, ec);
  if (ec) return fail(ec.message());
  return true;
}

// The due time is absolute, not a delay. Appending may move the list's storage, which invalidates
// pointers from due_at() and pending().
int ReminderSchedule::add(const LocalNotification& notification, double due) {
  Reminder r;
  r.id = next_id_++;
  r.notification = notification;
  r.due = due;
  reminders.push_back(r);
  return r.id;
}

// Ids of dropped reminders are not handed out again, because next_id_ stays as it is.
void ReminderSchedule::drop_pending() {
  std::erase_if(reminders, [](const Reminder& r) { return !r.delivered; });
}

void ReminderSchedule::drop_delivered() {
  std::erase_if(reminders, [](const Reminder& r) { return r.delivered; });
}

// The pointers lead into the reminders list, so use them before anything is added or dropped. A
// reminder due exactly now is included.
std::vector<Reminder*> ReminderSchedule::due_at(double now) {
  std::vector<Reminder*> out;
  for (Reminder& r : reminders)
    if (!r.delivered && r.due <= now) out.push_back(&r);
  // The stable sort keeps reminders with equal due times in list order.
  std::stable_sort(out.begin(), out.end(),
                   [](const Reminder* a, const Reminder* b) { return a->due < b->due; });
  return out;
}

// Overdue reminders are included too, since only the delivered flag is tested.
std::vector<const Reminder*> ReminderSchedule::pending() const {
  std::vector<const Reminder*> out;
  for (const Reminder& r : reminders)
    if (!r.delivered) out.push_back(&r);
  std::stable_sort(out.begin(), out.end(),
                   [](const Reminder* a, const Reminder* b) { return a->due < b->due; });
  return out;
}

}  // namespace engine
