// The game's one analytics service. It starts the analytics backend with the first scene, records the
// app's activation once the backend is up, and sends the game's named events ("Level_" + number,
// "Reward Ads", "SHARE") with no value and no parameters. While the backend's own screens hide the game
// the game stands still (time scale 0).
#pragma once

#include <deque>
#include <string>

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class AnalyticsManager : public engine::Behaviour {
 public:
  static inline engine::Ref<AnalyticsManager> instance;

  // Events asked for while the backend is still starting wait for it, in order, up to this many;
  // nothing is ever handed to a backend that is not up.
  static constexpr std::size_t kMaxWaiting = 64;

  void on_created() override;

  // "Level_" + level
  static void logEventLevel(int level);
  static void logEventRewardAds();
  static void logEventShare();

  // Events waiting for the backend to finish starting.
  const std::deque<std::string>& waiting() const { return waiting_; }

 private:
  enum class Startup { Idle, Starting, Failed };

  static void send(const std::string& event);
  void log_app_event(const std::string& event);
  void initialization_finished();

  Startup startup_ = Startup::Idle;
  std::deque<std::string> waiting_;
};

}  // namespace zorbelin
