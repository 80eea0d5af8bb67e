/*
 * Delivers the game's named events to the analytics backend and holds them back while it starts.
 * The static log functions go through send, which hands the event to the live manager or, without
 * one, straight to a backend that is up. initialization_finished ends the waiting: it sends the
 * queued events in order, or drops each with a logged reason.
 */
#include "services/analytics_manager.hpp"

#include "platform/data/type_registry.hpp"
#include "platform/object/single_instance.hpp"
#include "platform/services/services.hpp"

namespace zorbelin {

ZB_REGISTER(AnalyticsManager) {}

namespace {

engine::AnalyticsService& backend() {
  return engine::Services::analytics();
}

void debug_log(const std::string& line) {
  if (engine::World* w = engine::World::current()) w->log().write(line);
}

void drop(const std::string& event, const char* why) {
  debug_log("analytics: event \"" + event + "\" not sent: " + why);
}

}  // namespace

void AnalyticsManager::on_created() {
  if (!engine::claim_single_instance(*this, instance)) return;
  // The backend can already be up when a manager is created; then only the activation is recorded.
  if (backend().initialized()) {
    backend().activate_app();
    return;
  }
  // Set before the call: if initialize reports back before it returns, the state set by the
  // callback must not be overwritten.
  startup_ = Startup::Starting;
  // The callbacks outlive nothing of ours: they reach the service through `instance` and the clock
  // through the running world.
  backend().initialize(
      [] {
        if (AnalyticsManager* m = instance.get()) {
          m->initialization_finished();
        } else if (backend().initialized()) {
          backend().activate_app();
        }
      },
      [](bool shown) {
        if (engine::World* w = engine::World::current()) w->clock().set_time_scale(shown ? 1.0f : 0.0f);
      });
}

void AnalyticsManager::initialization_finished() {
  if (!backend().initialized()) {
    startup_ = Startup::Failed;
    debug_log("The analytics SDK failed to initialize");
    for (const std::string& e : waiting_) drop(e, "the analytics SDK failed to initialize");
    waiting_.clear();
    return;
  }
  startup_ = Startup::Idle;
  backend().activate_app();
  // Moved to a local first, so the member queue is already empty while the events are sent.
  auto events = std::move(waiting_);
  waiting_.clear();
  for (const std::string& e : events) backend().log_event(e);
}

void AnalyticsManager::log_app_event(const std::string& event) {
  if (backend().initialized()) {
    backend().log_event(event);
  } else if (startup_ == Startup::Starting && waiting_.size() < kMaxWaiting) {
    waiting_.push_back(event);
  } else {
    drop(event, startup_ == Startup::Failed ? "the analytics SDK failed to initialize"
                                            : "the analytics SDK is not initialized");
  }
}

void AnalyticsManager::send(const std::string& event) {
  if (AnalyticsManager* m = instance.get()) {
    m->log_app_event(event);
  } else if (backend().initialized()) {
    backend().log_event(event);
  } else {
    drop(event, "the analytics SDK is not initialized");
  }
}

void AnalyticsManager::logEventLevel(int level) {
  send("Level_" + std::to_string(level));
}
void AnalyticsManager::logEventRewardAds() {
  send("Reward Ads");
}
void AnalyticsManager::logEventShare() {
  send("SHARE");
}

}  // namespace zorbelin
