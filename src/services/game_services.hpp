// The game's calls into the advertising and analytics services, by the names the game uses. The
// full services (persistent objects with their SDK callbacks) are built on these.
#pragma once

namespace zorbelin {

struct AdsManager {
  static void showBanner();
  static void hideBanner();
};

struct AnalyticsManager {
  // "Level_" + level
  static void logEventLevel(int level);
  static void logEventRewardAds();
  static void logEventShare();
};

}  // namespace zorbelin
