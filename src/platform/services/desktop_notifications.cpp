/*
 * Keeps the player's reminders in a schedule file and posts the due ones to the desktop over
 * D-Bus. Two kinds of run meet in that file: a game run edits it through the notification service
 * installed here, and a delivery run loads it, posts what is due, and marks and saves each
 * reminder in turn. The delivery run then listens in a GLib main loop, where a tap starts the game
 * again and the closing of the last notification ends the wait.
 */
#include "platform/services/desktop_notifications.hpp"

#include <gio/gio.h>
#include <sys/wait.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/app/options.hpp"
#include "platform/data/resources.hpp"
#include "platform/object/world.hpp"
#include "platform/services/reminder_schedule.hpp"
#include "platform/time/wall_clock.hpp"

namespace engine {

namespace {

// Written to stderr as well, because a run that lists or delivers reminders may have no current
// world whose log could take the line.
void log_line(const std::string& line) {
  std::cerr << "zorbelin: " << line << '\n';
  if (World* w = World::current()) w->log().write(line);
}

// Keeps the recording backend's report events, and the schedule file up to date after every call. The
// file is read again before each change: a delivery run may have marked reminders meanwhile.
class DesktopNotifications : public NotificationService {
 public:
  DesktopNotifications(std::filesystem::path file, bool from_reminder)
      : file_(std::move(file)), record_(make_recording_notifications()) {
    if (!from_reminder) return;
    // The reminder tapped is the latest one delivered; 0 when the schedule no longer knows it.
    int id = 0;
    double latest = 0;
    // With delivered reminders 4 (due 100) and 5 (due 200) the result is 5. On equal due times the
    // later entry in the file wins, through the >=.
    for (const Reminder& r : ReminderSchedule::load(file_, log_line).reminders)
      if (r.delivered && (id == 0 || r.due >= latest)) id = r.id, latest = r.due;
    // Set even when the search found nothing: 0 means a reminder started the game but is unknown,
    // while an empty optional means an ordinary start.
    opened_from_ = id;
  }

  void register_channel(const NotificationChannel& channel) override {
    record_->register_channel(channel);
    // Keyed by the channel's id, so registering the same id again replaces the stored channel.
    change([&](ReminderSchedule& s) { s.channels[channel.id] = channel; });
  }
  void delete_channel(const std::string& id) override {
    record_->delete_channel(id);
    change([&](ReminderSchedule& s) { s.channels.erase(id); });
  }
  int schedule(const LocalNotification& n, double seconds_from_now) override {
    record_->schedule(n, seconds_from_now);
    int id = 0;
    // The due time is stored as an absolute wall-clock time, because the run that delivers it is a
    // different process. The id handed back is the schedule's own; the one from the recording
    // backend is ignored.
    change([&](ReminderSchedule& s) { id = s.add(n, WallClock::now() + seconds_from_now); });
    return id;
  }
  void cancel_all() override {
    record_->cancel_all();
    change([](ReminderSchedule& s) { s.drop_pending(); });
  }
  // What the desktop shows expires on its own; the schedule forgets the reminders it posted.
  void cancel_all_shown() override {
    record_->cancel_all_shown();
    change([](ReminderSchedule& s) { s.drop_delivered(); });
  }
  std::optional<int> opened_from() const override { return opened_from_; }

 private:
  // Runs one edit as load, change, save. No copy of the schedule is kept between calls, since an
  // old copy would write back reminders as pending that a delivery run has marked in between.
  template <class F>
  void change(F&& edit) {
    // A folder that cannot be written is said once, not at every one of the start's calls.
    auto log_once = [this](const std::string& line) {
      if (!complained_) log_line(line);
      complained_ = true;
    };
    ReminderSchedule s = ReminderSchedule::load(file_, log_once);
    edit(s);
    s.save(log_once);
  }

  std::filesystem::path file_;
  std::unique_ptr<NotificationService> record_;
  std::optional<int> opened_from_;
  // Shared by loading and saving for the life of the object: after the first complaint of either
  // kind, later ones are dropped.
  bool complained_ = false;
};

// ---- delivery over D-Bus ----

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr int kCallTimeoutMs = 5000;
// How long a delivery run stays to hear whether a posted reminder was tapped.
constexpr guint kListenSeconds = 600;

// Takes the free function as a template argument, so the deleter holds no state and the owning
// pointers below stay the size of a plain pointer.
template <class T, void (*Free)(T*)>
struct GDeleter {
  void operator()(T* p) const {
    if (p) Free(p);
  }
};
// g_object_unref takes an untyped pointer and so does not fit GDeleter's Free parameter; this
// wrapper gives it the right signature.
void unref_object(GDBusConnection* c) {
  g_object_unref(c);
}
using Connection = std::unique_ptr<GDBusConnection, GDeleter<GDBusConnection, unref_object>>;
using Variant = std::unique_ptr<GVariant, GDeleter<GVariant, g_variant_unref>>;
using MainLoop = std::unique_ptr<GMainLoop, GDeleter<GMainLoop, g_main_loop_unref>>;

// Takes ownership of the error and frees it, so the caller must not use it afterwards. A null
// error gives "unknown error".
std::string take_message(GError* e) {
  std::string m = e ? e->message : "unknown error";
  if (e) g_error_free(e);
  return m;
}

// The icon's file under the game's art, as a URI; the bare name when there is no such file.
std::string icon_uri(const std::string& name) {
  if (name.empty()) return {};
  std::filesystem::path file = Resources::get().root() / "art" / "notify" / (name + ".svg");
  std::error_code ec;
  // g_filename_to_uri accepts absolute paths only, and the resource root may be relative.
  file = std::filesystem::absolute(file, ec);
  if (ec || !std::filesystem::exists(file)) return name;
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : name;
  g_free(uri);
  return out;
}

// State shared between the delivery run and the GLib callbacks, which get it as a raw pointer. It
// must outlive both the signal subscription and the timer.
struct Delivery {
  const AppOptions* options = nullptr;
  GMainLoop* loop = nullptr;
  std::map<guint32, int> open;  // the desktop's notification id -> reminder id
  // The listening timeout's source id; 0 when none is pending.
  guint timer = 0;
};

// The game again, told that a reminder started it; the same store and data as this run. Headless
// (tools, tests) it runs headless too and this run waits for it.
void start_game_from_reminder(const Delivery& d) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    log_line("cannot start the game from a reminder: " + ec.message());
    return;
  }
  std::vector<std::string> args{self.string(), "--from-reminder"};
  const AppOptions& o = *d.options;
  if (!o.prefs.empty()) args.insert(args.end(), {"--prefs", o.prefs});
  if (!o.data_dir.empty()) args.insert(args.end(), {"--data", o.data_dir});
  if (o.headless) {
    args.push_back("--headless");
    if (o.seconds) args.insert(args.end(), {"--seconds", std::to_string(*o.seconds)});
    if (o.now) args.insert(args.end(), {"--now", WallClock::format(*o.now)});
  }
  // These pointers lead into the strings of args, so args must be complete by now: a later
  // push_back could move the strings and leave the pointers dangling.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GPid pid = 0;
  GError* e = nullptr;
  // Without the do-not-reap flag GLib starts the game through an intermediate process and reaps
  // that itself, so the waitpid below would have no child to wait for.
  const auto flags = static_cast<GSpawnFlags>(o.headless ? G_SPAWN_DO_NOT_REAP_CHILD : G_SPAWN_DEFAULT);
  if (!g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, &pid, &e)) {
    log_line("cannot start the game from a reminder: " + take_message(e));
    return;
  }
  if (o.headless) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    g_spawn_close_pid(pid);
  }
}

void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
               GVariant* params, gpointer data) {
  auto& d = *static_cast<Delivery*>(data);
  guint32 id = 0;
  // The parameter types are checked before unpacking, because g_variant_get requires a format that
  // matches the value.
  if (g_str_equal(signal, "ActionInvoked") && g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) {
    const gchar* action = nullptr;
    g_variant_get(params, "(u&s)", &id, &action);
    // The service's signals can also concern other programs' notifications, so an id that this run
    // did not post is ignored. The entry stays in the map after a tap; it is removed by
    // NotificationClosed.
    if (d.open.count(id) && g_str_equal(action, "default")) start_game_from_reminder(d);
  } else if (g_str_equal(signal, "NotificationClosed") &&
             g_variant_is_of_type(params, G_VARIANT_TYPE("(uu)"))) {
    guint32 reason = 0;
    g_variant_get(params, "(uu)", &id, &reason);
    d.open.erase(id);
    if (d.open.empty()) g_main_loop_quit(d.loop);
  }
}

gboolean on_listen_timeout(gpointer data) {
  auto& d = *static_cast<Delivery*>(data);
  // Returning G_SOURCE_REMOVE destroys the source, so its id is cleared first; otherwise the
  // delivery run would try to remove it a second time.
  d.timer = 0;
  g_main_loop_quit(d.loop);
  return G_SOURCE_REMOVE;
}

// Doubles as the test for a working notification service: no value means the call failed and
// `error` says why, while an empty list is a valid answer from a service without extras.
std::optional<std::vector<std::string>> capabilities(GDBusConnection* bus, std::string& error) {
  GError* e = nullptr;
  Variant reply(g_dbus_connection_call_sync(bus, kBusName, kPath, kInterface, "GetCapabilities", nullptr,
                                            G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                            nullptr, &e));
  if (!reply) {
    error = take_message(e);
    return std::nullopt;
  }
  std::vector<std::string> out;
  GVariantIter* it = nullptr;
  const gchar* cap = nullptr;
  g_variant_get(reply.get(), "(as)", &it);
  while (g_variant_iter_next(it, "&s", &cap)) out.emplace_back(cap);
  g_variant_iter_free(it);
  return out;
}

// Posts one reminder and returns the id the desktop gave it, which later signals carry. On failure
// it returns no value and fills `error`; marking the reminder is left to the caller.
std::optional<guint32> post(GDBusConnection* bus, const Reminder& r, const ReminderSchedule& schedule,
                            bool with_action, std::string& error) {
  const LocalNotification& n = r.notification;
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  if (with_action) {
    // Actions are a flat list of key and label pairs. The key "default" stands for a click on the
    // notification itself and is the one on_signal compares with.
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "Play");
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  const std::string large = icon_uri(n.large_icon);
  if (!large.empty())
    g_variant_builder_add(&hints, "{sv}", "image-path", g_variant_new_string(large.c_str()));
  auto channel = schedule.channels.find(n.channel);
  // A low-importance channel posts quietly; critical is left to alarms that must stay on screen.
  const int importance = channel == schedule.channels.end() ? 3 : channel->second.importance;
  // Importance 2 gives urgency 0 (low) and 3 gives 1 (normal). A reminder whose channel is no
  // longer registered counts as 3.
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(importance <= 2 ? 0 : 1));
  g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string("x-zorbelin.reminder"));
  const std::string small = icon_uri(n.small_icon);
  GError* e = nullptr;
  // The 0 asks for a new notification instead of replacing one, and -1 leaves the display time to
  // the desktop. Building the message also ends both builders, so they need no clearing.
  Variant reply(g_dbus_connection_call_sync(
      bus, kBusName, kPath, kInterface, "Notify",
      g_variant_new("(susssasa{sv}i)", "Zorbelin", 0u, small.c_str(), n.title.c_str(), n.text.c_str(),
                    &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &e));
  if (!reply) {
    error = take_message(e);
    return std::nullopt;
  }
  guint32 id = 0;
  g_variant_get(reply.get(), "(u)", &id);
  return id;
}

std::string reminder_line(const Reminder& r) {
  return WallClock::format(r.due) + "  " + r.notification.title + ": " + r.notification.text;
}

}  // namespace

void install_desktop_notifications(const DesktopServices& desktop) {
  Services::install(nullptr, nullptr,
                    std::make_unique<DesktopNotifications>(ReminderSchedule::file_in(desktop.user_folder),
                                                           desktop.options.from_reminder),
                    nullptr);
}

int list_desktop_reminders(const DesktopServices& desktop, std::ostream& out) {
  ReminderSchedule s = ReminderSchedule::load(ReminderSchedule::file_in(desktop.user_folder), log_line);
  auto pending = s.pending();
  if (pending.empty()) out << "No reminders are pending.\n";
  for (const Reminder* r : pending) out << reminder_line(*r) << '\n';
  return 0;
}

int deliver_desktop_reminders(const DesktopServices& desktop, std::ostream& out) {
  ReminderSchedule s = ReminderSchedule::load(ReminderSchedule::file_in(desktop.user_folder), log_line);
  // The pointers lead into s, so marking a reminder through them changes what s.save writes.
  // Nothing may add or drop reminders in s while they are in use.
  std::vector<Reminder*> due = s.due_at(WallClock::now());
  if (due.empty()) {
    out << "No reminder is due.\n";
    return 0;
  }
  // Logs why nothing was posted and returns the failing exit status, so an early exit is a single
  // return. No reminder has been marked at that point.
  auto keep = [&](const std::string& why) {
    log_line("reminders not delivered: " + why + "; " + std::to_string(due.size()) +
             " due reminder(s) stay scheduled");
    return 1;
  };
  GError* e = nullptr;
  Connection bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e));
  if (!bus) return keep("no session bus (" + take_message(e) + ")");
  std::string error;
  auto caps = capabilities(bus.get(), error);
  if (!caps) return keep("no notification service on the session bus (" + error + ")");
  const bool with_action = std::find(caps->begin(), caps->end(), "actions") != caps->end();

  MainLoop loop(g_main_loop_new(nullptr, false));
  Delivery d{&desktop.options, loop.get(), {}, 0};
  // Only the notification service's own signals count.
  const guint subscription =
      g_dbus_connection_signal_subscribe(bus.get(), kBusName, kInterface, nullptr, kPath, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, on_signal, &d, nullptr);

  int status = 0;
  for (Reminder* r : due) {
    auto id = post(bus.get(), *r, s, with_action, error);
    if (!id) {
      log_line("reminder " + std::to_string(r->id) + " not delivered: " + error + "; it stays scheduled");
      status = 1;
      // The first failure ends the run: this reminder and those after it stay unmarked for a later
      // run, while the earlier ones are already marked.
      break;
    }
    r->delivered = true;
    // Saved after each one, so that no reminder is posted twice.
    if (!s.save(log_line)) status = 1;
    d.open[*id] = r->id;
    out << "Delivered " << reminder_line(*r) << '\n';
  }
  // Without action support no tap can be reported, so the run ends at once instead of waiting.
  if (with_action && !d.open.empty()) {
    d.timer = g_timeout_add_seconds(kListenSeconds, on_listen_timeout, &d);
    g_main_loop_run(loop.get());
    // Still set when the loop ended because the last notification was closed; the timeout itself
    // clears it.
    if (d.timer) g_source_remove(d.timer);
  }
  // The subscription holds a pointer to d, which dies with this function.
  g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
  return status;
}

}  // namespace engine
