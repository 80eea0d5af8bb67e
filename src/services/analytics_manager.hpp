// The game's analytics events, by the names the game uses.
#pragma once

namespace zorbelin {

struct AnalyticsManager {
  // "Level_" + level
  static void logEventLevel(int level);
  static void logEventRewardAds();
  static void logEventShare();
};

}  // namespace zorbelin
