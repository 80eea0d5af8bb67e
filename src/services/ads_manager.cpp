#include "services/ads_manager.hpp"

#include <chrono>
#include <string>

#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "menus/home_controller.hpp"
#include "menus/level_controller.hpp"
#include "platform/object/world.hpp"
#include "platform/services/services.hpp"

namespace zorbelin {

namespace {
// When the last full-screen advertisement was shown; the earliest time, so that the first one is
// never held back by the spacing.
std::chrono::system_clock::time_point g_last_time_show_ads = std::chrono::system_clock::time_point::min();
constexpr const char* kInterstitialUnit = "interstitial";
constexpr const char* kRewardedUnit = "rewarded";

engine::Routine HideAfter(engine::Ref<engine::GameObject> notice, float seconds) {
  co_await engine::wait(seconds);
  if (notice) notice->set_active(false);
}
}  // namespace

void AdsManager::showBanner() {
  engine::Services::ads().show_banner();
}
void AdsManager::hideBanner() {
  engine::Services::ads().hide_banner();
}

void AdsManager::showFullAds() {
  if (Prefs::get(GameStatic::str_level_unlock, 0) <= 5) {
    ShowUIFullAds();
    return;
  }
  auto now = std::chrono::system_clock::now();
  bool never = g_last_time_show_ads == std::chrono::system_clock::time_point::min();
  if (!never && now - g_last_time_show_ads <= std::chrono::seconds(timeBetweenShowAds)) {
    ShowUIFullAds();
    return;
  }
  auto& ads = engine::Services::ads();
  if (ads.interstitial_loaded()) {
    ads.show_interstitial();
    g_last_time_show_ads = now;
    return;
  }
  ShowUIFullAds();
  ads.load_interstitial(kInterstitialUnit, [] {
    ShowUIFullAds();
    engine::Services::ads().load_interstitial(kInterstitialUnit, {});
  });
}

void AdsManager::ShowUIFullAds() {
  engine::World& w = engine::world();
  if (modeshowAdsFull == "pause") {
    if (GameController* gc = GameController::instance.get(); gc && gc->pn_pause)
      gc->pn_pause->set_active(true);
    GameController::mode_gameplay = PAUSE;
  } else if (modeshowAdsFull == "next") {
    if (LevelController::levelCurrent < GameStatic::total_level &&
        LevelController::levelCurrent < GameStatic::total_level_open_max) {
      ++LevelController::levelCurrent;
      w.load_scene(std::string(scenes::Game));
    } else {
      HomeController::hidePnLevel = true;
      w.load_scene(std::string(scenes::Menu));
    }
  } else if (modeshowAdsFull == "replay") {
    w.load_scene(std::string(scenes::Game));
  } else if (modeshowAdsFull == "backLevel") {
    HomeController::hidePnLevel = true;
    w.load_scene(std::string(scenes::Menu));
  }
}

void AdsManager::showRewardAdsVideo() {
  auto& ads = engine::Services::ads();
  if (ads.rewarded_loaded()) {
    ads.show_rewarded();
    return;
  }
  if (cantLoadAds) {
    cantLoadAds->set_active(true);
    if (cantLoadAdsHost) cantLoadAdsHost->start_routine(HideAfter(cantLoadAds, 2.0f));
  }
  ads.load_rewarded(kRewardedUnit);
}

}  // namespace zorbelin
