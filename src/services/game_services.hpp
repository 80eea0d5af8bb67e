// The game's calls into the advertising and analytics services, by the names the game uses. The
// full services (persistent objects with their SDK callbacks) are built on these.
#pragma once

#include <string>

namespace zorbelin {

struct AdsManager {
  // What the full-screen gate does afterwards: "pause", "next", "replay" or "backLevel".
  static inline std::string modeshowAdsFull;
  static constexpr int timeBetweenShowAds = 120;
  static void showBanner();
  static void hideBanner();
  // The gate through which the level's buttons leave or pause a level: a full-screen advertisement
  // may come first, then ShowUIFullAds carries out `modeshowAdsFull`.
  static void showFullAds();
  static void ShowUIFullAds();
};

struct AnalyticsManager {
  // "Level_" + level
  static void logEventLevel(int level);
  static void logEventRewardAds();
  static void logEventShare();
};

}  // namespace zorbelin
