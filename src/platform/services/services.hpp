// The outside services the game talks to: advertising, analytics, local notifications and the store
// link. The game calls these interfaces only; a backend maps them onto a real SDK (desktop: house
// adverts, JSON-lines files, SDL_OpenURL). The recording backends do nothing but note each call as a
// "service" report event.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class BannerPosition { Top, Bottom };

class AdService {
 public:
  virtual ~AdService() = default;
  virtual void initialize(const std::string& app_id) = 0;

  // Full-screen (interstitial) advertisement. `on_closed` runs on the main thread when the player
  // closes a shown one.
  virtual void load_interstitial(const std::string& unit, std::function<void()> on_closed) = 0;
  virtual bool interstitial_loaded() const = 0;
  virtual void show_interstitial() = 0;
  virtual void destroy_interstitial() = 0;

  virtual void load_banner(const std::string& unit, BannerPosition position,
                           std::function<void()> on_loaded) = 0;
  virtual void show_banner() = 0;
  virtual void hide_banner() = 0;
  virtual void destroy_banner() = 0;

  struct RewardedEvents {
    std::function<void()> earned, closed, failed_to_load;
  };
  virtual void set_rewarded_events(RewardedEvents events) = 0;
  virtual void load_rewarded(const std::string& unit) = 0;
  virtual bool rewarded_loaded() const = 0;
  virtual void show_rewarded() = 0;
};

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual bool initialized() const = 0;
  // `on_ready` when initialisation finished; `on_shown(bool)` when the SDK's own screens hide or show the
  // game.
  virtual void initialize(std::function<void()> on_ready, std::function<void(bool shown)> on_shown) = 0;
  virtual void activate_app() = 0;
  virtual void log_event(const std::string& name) = 0;
};

// A notification channel: how the system presents the notifications posted on it.
struct NotificationChannel {
  std::string id, name, description;
  int importance = 3;             // 0 (none) to 4 (high, the highest)
  int lockscreen_visibility = 0;  // -1 secret, 0 private, 1 public
  bool can_bypass_dnd = false, can_show_badge = false, enable_lights = false, enable_vibration = false;
  std::vector<long> vibration_pattern;  // milliseconds off, on, off, ...; empty: none
};

// A local notification as the game builds it.
struct LocalNotification {
  std::string title, text;
  std::string small_icon, large_icon;      // icon names, resolved by the backend
  std::array<float, 4> color{0, 0, 0, 0};  // accent colour, RGBA 0..1
  std::string channel;
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;
  virtual void register_channel(const NotificationChannel& channel) = 0;
  virtual void delete_channel(const std::string& id) = 0;
  // Fires `seconds_from_now` later; returns its id.
  virtual int schedule(const LocalNotification& notification, double seconds_from_now) = 0;
  // Every notification of the game still waiting to fire.
  virtual void cancel_all() = 0;
  // Every notification of the game that is being shown.
  virtual void cancel_all_shown() = 0;
  // The notification whose tap started this run, if any (its id).
  virtual std::optional<int> opened_from() const = 0;
};

// The recording notification backend: reports each call as a "service" event and does nothing else.
// Other backends keep its events by passing their calls on to one.
std::unique_ptr<NotificationService> make_recording_notifications();

class LinkService {
 public:
  virtual ~LinkService() = default;
  virtual void open_url(const std::string& url) = 0;
};

// The backends in use; the recording ones until the application installs others.
struct Services {
  static AdService& ads();
  static AnalyticsService& analytics();
  static NotificationService& notifications();
  static LinkService& link();
  static void install(std::unique_ptr<AdService> ads, std::unique_ptr<AnalyticsService> analytics,
                      std::unique_ptr<NotificationService> notifications, std::unique_ptr<LinkService> link);
  // Back to the recording backends (tests).
  static void reset();

  // A service's own screen (a full-window advertisement card) hides the game, or gives it back. The
  // backend that draws such a screen says so; the analytics backend passes it on to its hide-and-show
  // callback, as a phone's analytics SDK does for the screens it knows of.
  static void set_game_hidden(bool hidden);
  static bool game_hidden();
  static void on_game_hidden(std::function<void(bool hidden)> listener);
};

}  // namespace engine
