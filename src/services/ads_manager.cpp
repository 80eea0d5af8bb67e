/*
 * Decides whether a full-screen advert comes before a level is left or paused, and runs the banner
 * and the rewarded video. The pending action travels in the static modeshowAdsFull, which the
 * caller sets before showFullAds; the gate either shows an interstitial, whose closed handler
 * carries the action out, or carries it out at once. on_start makes the first requests, and
 * closing an advert requests the next. The callbacks given to the advert service hold a Ref to the
 * manager and do nothing once it is gone.
 */
#include "services/ads_manager.hpp"

#include <array>
#include <string>

#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/visibility.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "menus/home_controller.hpp"
#include "menus/level_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/single_instance.hpp"
#include "platform/object/world.hpp"
#include "platform/time/wall_clock.hpp"
#include "services/analytics_manager.hpp"

namespace engine {
template <>
struct EnumNames<BannerPosition> {
  static constexpr std::array<const char*, 2> names{"top", "bottom"};
};
}  // namespace engine

namespace zorbelin {

using engine::FieldBinder;
using engine::Ref;

ZB_REGISTER(AdsManager) {
  f.field("isTesting", &AdsManager::isTesting);
  f.field("isHasFull", &AdsManager::isHasFull);
  f.field("isHasBanner", &AdsManager::isHasBanner);
  f.field("bannerPosition", &AdsManager::bannerPosition);
  f.field("isHasReward", &AdsManager::isHasReward);
  f.field("idAppAndroid", &AdsManager::idAppAndroid);
  f.field("idBannerAndroid", &AdsManager::idBannerAndroid);
  f.field("idFullAndroid", &AdsManager::idFullAndroid);
  f.field("idRewardAndroid", &AdsManager::idRewardAndroid);
}

namespace {

constexpr double kNoticeSeconds = 2.0;

// One line in the run's report for each decision of the gate.
void report_gate(const char* outcome, bool shown) {
  engine::World* w = engine::World::current();
  if (!w) return;
  w->emit("service", engine::Json{{"name", "ads"},
                                  {"call", "gate"},
                                  {"action", AdsManager::modeshowAdsFull},
                                  {"outcome", outcome},
                                  {"shown", shown}});
}

// The "no video" notice and the video offer of the scene that is open: the menu's or the level's.
Ref<engine::GameObject> scene_notice() {
  const std::string& scene = engine::world().scene_name();
  if (scene == scenes::Menu) {
    if (HomeController* home = HomeController::instance.get()) return home->cantLoadAds;
  } else if (scene == scenes::Game) {
    if (GameController* gc = GameController::instance.get()) return gc->cantLoadAds;
  }
  return {};
}

Ref<engine::GameObject> scene_offer() {
  const std::string& scene = engine::world().scene_name();
  if (scene == scenes::Menu) {
    if (HomeController* home = HomeController::instance.get()) return home->pn_watchVideo;
  } else if (scene == scenes::Game) {
    if (GameController* gc = GameController::instance.get()) return gc->pn_showAds;
  }
  return {};
}

// The notice is looked up after the wait, so it is the one of the scene open at that moment that
// gets hidden.
engine::Routine HideNoticeLater() {
  co_await engine::wait(static_cast<float>(kNoticeSeconds));
  set_shown(scene_notice(), false);
}

}  // namespace

void AdsManager::on_created() {
  engine::claim_single_instance(*this, _instance);
}

void AdsManager::on_start() {
  // A duplicate that lost the claim in on_created stops here, so it neither requests adverts nor
  // replaces the live manager's reward handlers.
  if (_instance.get() != this) return;
  timeBetweenShowAds = 120;
  // While isTesting is set, the test units from the field defaults stay in use.
  if (!isTesting) {
    idApp = idAppAndroid;
    idBanner = idBannerAndroid;
    idFull = idFullAndroid;
    idReward = idRewardAndroid;
  }
  auto& ads = engine::Services::ads();
  if (!idApp.empty()) ads.initialize(idApp);
  lastTimeShowAds = kEarliest;
  if (isHasFull) RequestFullAds();
  if (isHasBanner) RequestBanner();
  if (isHasReward) {
    // The handlers are registered before the first request, so an early event already finds them.
    // They capture a Ref, not `this`, because the service can outlive the manager.
    Ref<AdsManager> self(*this);
    ads.set_rewarded_events({[self] {
                               if (self) self->HandleRewardEarned();
                             },
                             [self] {
                               if (self) self->HandleRewardClosed();
                             },
                             [self] {
                               if (self) self->HandleRewardFailed();
                             }});
    RequestRewardAds();
  }
}

void AdsManager::on_destroyed() {
  // Only the live manager releases the adverts; a duplicate going away must not destroy those in
  // use.
  if (_instance.get() != this) return;
  world().log().write("InterstitialAdTest was destroyed!");
  auto& ads = engine::Services::ads();
  if (hasInterstitial_) ads.destroy_interstitial();
  if (hasBanner_) ads.destroy_banner();
  hasInterstitial_ = hasBanner_ = false;
}

// ---- loading

void AdsManager::RequestFullAds() {
  auto& ads = engine::Services::ads();
  if (hasInterstitial_) ads.destroy_interstitial();
  // Every interstitial gets its own closed handler: the action waits for whichever one is closed.
  Ref<AdsManager> self(*this);
  ads.load_interstitial(idFull, [self] {
    if (self) self->HandleFullAdsClosed();
  });
  // Means requested, not ready to show: the gate also asks the service whether the interstitial
  // has loaded.
  hasInterstitial_ = true;
}

void AdsManager::RequestBanner() {
  Ref<AdsManager> self(*this);
  engine::Services::ads().load_banner(idBanner, bannerPosition, [self] {
    if (self) self->HandleBannerLoaded();
  });
  hasBanner_ = true;
}

void AdsManager::RequestRewardAds() {
  // Callers need not check isHasReward themselves; without rewarded videos the request does
  // nothing.
  if (!isHasReward) return;
  engine::Services::ads().load_rewarded(idReward);
}

// ---- banner

void AdsManager::showBanner() {
  AdsManager* self = Instance();
  if (!self) return;
  // The wish is kept even when the banner is not loaded yet.
  self->isShowBanner = true;
  if (self->hasBanner_ && self->isBannerLoaded) engine::Services::ads().show_banner();
}

void AdsManager::hideBanner() {
  AdsManager* self = Instance();
  if (!self) return;
  self->isShowBanner = false;
  if (self->hasBanner_ && self->isBannerLoaded) engine::Services::ads().hide_banner();
}

void AdsManager::HandleBannerLoaded() {
  isBannerLoaded = true;
  // A hideBanner call made while the banner was still loading could only clear the flag; it takes
  // effect here.
  if (!isShowBanner) engine::Services::ads().hide_banner();
}

// ---- the full-screen gate

void AdsManager::showFullAds() {
  // The conditions are tested in order, and the first one that rules an advert out runs the action
  // immediately, so a button press is not lost for want of an advert.
  AdsManager* self = Instance();
  if (!self) {
    report_gate("no service", false);
    ShowUIFullAds();
    return;
  }
  // A missing save counts as 0. The value 5 still skips the advert; 6 is the first that can show
  // one.
  if (Prefs::get(GameStatic::str_level_unlock, 0) <= 5) {
    report_gate("early levels", false);
    ShowUIFullAds();
    return;
  }
  const double now = engine::WallClock::now();
  // Exactly 120 seconds after the last advert is still too soon; 121 seconds passes.
  if (now - self->lastTimeShowAds <= self->timeBetweenShowAds) {
    report_gate("too soon", false);
    ShowUIFullAds();
    return;
  }
  auto& ads = engine::Services::ads();
  if (self->hasInterstitial_ && ads.interstitial_loaded()) {
    report_gate("advert", true);
    // The action is not run here: HandleFullAdsClosed does it when the player closes the advert.
    // The spacing counts from the showing, not from the closing.
    ads.show_interstitial();
    self->lastTimeShowAds = now;
    return;
  }
  report_gate("none loaded", false);
  ShowUIFullAds();
  // Nothing was ready this time, so a new interstitial is requested for a later gate.
  self->RequestFullAds();
}

// The action comes first; the request then destroys the used interstitial and loads its
// replacement.
void AdsManager::HandleFullAdsClosed() {
  ShowUIFullAds();
  RequestFullAds();
}

// A value that matches none of the four modes does nothing. The mode is not cleared afterwards, so
// it stays until a caller sets another.
void AdsManager::ShowUIFullAds() {
  engine::World& w = engine::world();
  if (modeshowAdsFull == "pause") {
    if (GameController* gc = GameController::instance.get()) set_shown(gc->pn_pause, true);
    GameController::mode_gameplay = PAUSE;
  } else if (modeshowAdsFull == "next") {
    // Both limits must be above the current level. With limits of 50 and 40, level 39 leads to 40,
    // while level 40 goes back to the menu.
    if (LevelController::levelCurrent < GameStatic::total_level &&
        LevelController::levelCurrent < GameStatic::total_level_open_max) {
      // Raised before the load, so the new scene starts with the next level's number.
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

// ---- rewarded video

void AdsManager::showRewardAdsVideo() {
  AdsManager* self = Instance();
  auto& ads = engine::Services::ads();
  if (self && self->isHasReward && ads.rewarded_loaded()) {
    ads.show_rewarded();
    return;
  }
  set_shown(scene_notice(), true);
  if (self) {
    // The routine belongs to the persistent manager rather than to a scene object, so a scene
    // change does not end it.
    self->start_routine(HideNoticeLater());
    self->RequestRewardAds();
  }
}

void AdsManager::HandleRewardEarned() {
  AnalyticsManager::logEventRewardAds();
  // A missing balance counts as 0, so the first reward stores 100 and a balance of 250 becomes
  // 350.
  Prefs::set(GameStatic::str_coin, Prefs::get(GameStatic::str_coin, 0) + 100);
  set_shown(scene_notice(), false);
  set_shown(scene_offer(), false);
}

// Runs whether or not the reward was earned, so the next video is requested either way.
void AdsManager::HandleRewardClosed() {
  RequestRewardAds();
}

void AdsManager::HandleRewardFailed() {}

}  // namespace zorbelin
