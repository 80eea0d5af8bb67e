/*
 * Holds the backends that the Services accessors hand out, along with the default ones, which note
 * calls as events on the current world. A call goes from an accessor to the object held in
 * Backends; if that is a recording object, it passes the call's details to record(). install()
 * replaces backends one by one, and reset() rebuilds the whole set. The game-hidden flag and its
 * listeners are separate state, which reset() clears too.
 */
#include "platform/object/world.hpp"
#include "platform/services/notification_json.hpp"
#include "platform/services/services.hpp"

#include <vector>

namespace engine {

namespace {

// Without a current world the call leaves no trace. Extra fields are merged last, so one called
// "name" or "call" would replace the service or the call in the event.
void record(const char* service, const char* call, Json extra = Json::object()) {
  World* w = World::current();
  if (!w) return;
  Json fields{{"name", service}, {"call", call}};
  for (auto& [k, v] : extra.items()) fields[k] = v;
  w->emit("service", std::move(fields));
}

class RecordingAds : public AdService {
 public:
  void initialize(const std::string& app_id) override { record("ads", "initialize", {{"app", app_id}}); }
  // The callback is dropped: no advert is ever shown here, so there is none to close.
  void load_interstitial(const std::string& unit, std::function<void()>) override {
    record("ads", "load_interstitial", {{"unit", unit}});
  }
  bool interstitial_loaded() const override { return false; }
  void show_interstitial() override { record("ads", "show_interstitial"); }
  void destroy_interstitial() override { record("ads", "destroy_interstitial"); }
  void load_banner(const std::string& unit, BannerPosition, std::function<void()>) override {
    record("ads", "load_banner", {{"unit", unit}});
  }
  void show_banner() override { record("ads", "show_banner"); }
  void hide_banner() override { record("ads", "hide_banner"); }
  void destroy_banner() override { record("ads", "destroy_banner"); }
  void set_rewarded_events(RewardedEvents) override { record("ads", "set_rewarded_events"); }
  void load_rewarded(const std::string& unit) override { record("ads", "load_rewarded", {{"unit", unit}}); }
  bool rewarded_loaded() const override { return false; }
  void show_rewarded() override { record("ads", "show_rewarded"); }
};

// Up as soon as it is asked to start, like an SDK that was already running.
class RecordingAnalytics : public AnalyticsService {
 public:
  bool initialized() const override { return initialized_; }
  // Calls on_ready before returning, so a caller must be ready for it by then. The flag is set
  // first, so a callback that asks initialized() gets true. The second callback is dropped.
  void initialize(std::function<void()> on_ready, std::function<void(bool)>) override {
    record("analytics", "initialize");
    initialized_ = true;
    if (on_ready) on_ready();
  }
  void activate_app() override { record("analytics", "activate_app"); }
  void log_event(const std::string& name) override { record("analytics", "log_event", {{"event", name}}); }

 private:
  bool initialized_ = false;
};

class RecordingNotifications : public NotificationService {
 public:
  void register_channel(const NotificationChannel& c) override {
    Json extra = to_json(c);
    // "name" is the report event's own key.
    extra["channel_name"] = extra["name"];
    // Left in, this key would overwrite the service name when record() merges the extras.
    extra.erase("name");
    record("notifications", "register_channel", std::move(extra));
  }
  void delete_channel(const std::string& id) override {
    record("notifications", "delete_channel", {{"id", id}});
  }
  int schedule(const LocalNotification& n, double seconds_from_now) override {
    Json extra = to_json(n);
    // Reported in hours: a delay of 5400 seconds becomes 1.5.
    extra["hours"] = seconds_from_now / 3600.0;
    record("notifications", "schedule", std::move(extra));
    // The first id is 1. Cancelling does not restart the count, so a later notification gets a
    // fresh id.
    return ++next_id_;
  }
  void cancel_all() override { record("notifications", "cancel_all"); }
  void cancel_all_shown() override { record("notifications", "cancel_all_shown"); }
  std::optional<int> opened_from() const override { return std::nullopt; }

 private:
  int next_id_ = 0;
};

class RecordingLink : public LinkService {
 public:
  void open_url(const std::string& url) override { record("link", "open_url", {{"url", url}}); }
};

// The default members make Backends{} a complete recording set. The accessors dereference these
// pointers unchecked, so none may become null.
struct Backends {
  std::unique_ptr<AdService> ads = std::make_unique<RecordingAds>();
  std::unique_ptr<AnalyticsService> analytics = std::make_unique<RecordingAnalytics>();
  std::unique_ptr<NotificationService> notifications = std::make_unique<RecordingNotifications>();
  std::unique_ptr<LinkService> link = std::make_unique<RecordingLink>();
};

// Built on first use, so the order in which static objects are initialised does not matter.
Backends& backends() {
  static Backends b;
  return b;
}

}  // namespace

std::unique_ptr<NotificationService> make_recording_notifications() {
  return std::make_unique<RecordingNotifications>();
}

// The reference lasts only until install() or reset() replaces the backend, which destroys the old
// object. Fetch it anew rather than keeping it.
AdService& Services::ads() {
  return *backends().ads;
}
AnalyticsService& Services::analytics() {
  return *backends().analytics;
}
NotificationService& Services::notifications() {
  return *backends().notifications;
}
LinkService& Services::link() {
  return *backends().link;
}

// A null argument keeps the backend already in use, so a caller can replace just some of them.
void Services::install(std::unique_ptr<AdService> ads, std::unique_ptr<AnalyticsService> analytics,
                       std::unique_ptr<NotificationService> notifications,
                       std::unique_ptr<LinkService> link) {
  auto& b = backends();
  if (ads) b.ads = std::move(ads);
  if (analytics) b.analytics = std::move(analytics);
  if (notifications) b.notifications = std::move(notifications);
  if (link) b.link = std::move(link);
}

namespace {
bool g_game_hidden = false;
std::vector<std::function<void(bool)>> g_hidden_listeners;
}  // namespace

// Listeners hear changes only; setting the same value again returns early. The flag changes before
// they run, so game_hidden() already gives them the new value.
void Services::set_game_hidden(bool hidden) {
  if (hidden == g_game_hidden) return;
  g_game_hidden = hidden;
  // Loops over a copy, because a listener that registers another would otherwise invalidate the
  // iteration. The newcomer is first called at the next change.
  for (auto& l : std::vector<std::function<void(bool)>>(g_hidden_listeners)) l(hidden);
}
bool Services::game_hidden() {
  return g_game_hidden;
}
void Services::on_game_hidden(std::function<void(bool)> listener) {
  g_hidden_listeners.push_back(std::move(listener));
}

// Listeners are removed without being told that the game is visible again. The fresh backends
// start over: analytics is uninitialised and notification ids begin at 1.
void Services::reset() {
  g_game_hidden = false;
  g_hidden_listeners.clear();
  backends() = Backends{};
}

}  // namespace engine
