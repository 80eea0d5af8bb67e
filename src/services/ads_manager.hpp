// The game's advertising: the banner, the full-screen gate through which levels are left, and the
// rewarded video. One persistent service object; the game calls the static operations, which act on
// the live service (or, if none is up, carry the gate's action out at once).
#pragma once

#include <string>

#include "platform/object/behaviour.hpp"
#include "platform/object/ref.hpp"
#include "platform/services/services.hpp"

namespace zorbelin {

class AdsManager : public engine::Behaviour {
 public:
  static inline engine::Ref<AdsManager> _instance;
  static AdsManager* Instance() { return _instance.get(); }

  // Set up on the service object.
  bool isTesting = true;
  bool isHasFull = true;
  bool isHasBanner = false;
  engine::BannerPosition bannerPosition = engine::BannerPosition::Bottom;
  bool isHasReward = false;
  int timeBetweenShowAds = 120;
  std::string idAppAndroid, idBannerAndroid, idFullAndroid, idRewardAndroid;

  // When the last full-screen advertisement was shown (wall-clock seconds); the earliest time there
  // is until one has been, so the first is never held back by the spacing.
  double lastTimeShowAds = kEarliest;
  // The identifiers in use: the network's test units unless the object says otherwise.
  std::string idApp;
  std::string idBanner = kTestBanner;
  std::string idFull = kTestFull;
  std::string idReward = kTestReward;
  bool isShowBanner = true;
  bool isBannerLoaded = false;

  // What the full-screen gate does afterwards: "pause", "next", "replay" or "backLevel".
  static inline std::string modeshowAdsFull;

  static constexpr double kEarliest = -1.0e300;
  static constexpr const char* kTestBanner = "house-test-banner";
  static constexpr const char* kTestFull = "house-test-interstitial";
  static constexpr const char* kTestReward = "house-test-rewarded";

  void on_created() override;
  void on_start() override;
  void on_destroyed() override;

  static void showBanner();
  static void hideBanner();
  // The gate through which the level's buttons leave or pause a level: a full-screen advertisement
  // may come first, then ShowUIFullAds carries out `modeshowAdsFull`.
  static void showFullAds();
  static void ShowUIFullAds();
  // A rewarded video when one is loaded; otherwise the scene's "no video" notice shows for 2 s and a
  // new one is asked for. The reward itself comes with the network's events.
  static void showRewardAdsVideo();

  void RequestFullAds();
  void RequestBanner();
  void RequestRewardAds();

 private:
  void HandleFullAdsClosed();
  void HandleBannerLoaded();
  void HandleRewardEarned();
  void HandleRewardClosed();
  void HandleRewardFailed();

  bool hasInterstitial_ = false;
  bool hasBanner_ = false;
};

}  // namespace zorbelin
