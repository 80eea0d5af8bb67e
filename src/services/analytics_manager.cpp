#include "services/analytics_manager.hpp"

#include <string>

#include "platform/services/services.hpp"

namespace zorbelin {

void AnalyticsManager::logEventLevel(int level) {
  engine::Services::analytics().log_event("Level_" + std::to_string(level));
}
void AnalyticsManager::logEventRewardAds() {
  engine::Services::analytics().log_event("Reward Ads");
}
void AnalyticsManager::logEventShare() {
  engine::Services::analytics().log_event("SHARE");
}

}  // namespace zorbelin
