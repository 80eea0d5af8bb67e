// The game's advertising: the banner, the full-screen gate through which levels are left, and the
// rewarded video, by the names the game uses.
#pragma once

#include <string>

#include "platform/object/behaviour.hpp"
#include "platform/object/ref.hpp"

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
  // A rewarded video when one is loaded; otherwise the scene's "no video" notice shows for 2 s and a
  // new one is asked for. The reward itself is paid through the backend's events.
  static void showRewardAdsVideo();
  // The open scene's "no video" notice (the menu's or the level's `cantLoadAds`), set by its
  // controller when it starts.
  static inline engine::Ref<engine::GameObject> cantLoadAds;
  // The behaviour whose routine hides the notice again (the notice's scene controller).
  static inline engine::Ref<engine::Behaviour> cantLoadAdsHost;
};

}  // namespace zorbelin
