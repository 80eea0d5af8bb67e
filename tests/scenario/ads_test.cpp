// Advertising: the full-screen gate through which a level is left or paused, the rewarded video and the
// banner, on the desktop's house adverts (real cards, answered a second after each request), with the
// services' wall clock moved frame by frame as a headless run moves it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "level/button_game.hpp"
#include "level/game_controller.hpp"
#include "menus/home_controller.hpp"
#include "menus/level_controller.hpp"
#include "platform/services/house_ads.hpp"
#include "platform/services/services.hpp"
#include "platform/time/wall_clock.hpp"
#include "platform/ui/screen_point.hpp"
#include "services/ads_manager.hpp"
#include "support/level_fixture.hpp"

using namespace zorbelin;

namespace {

constexpr double kStart = 1767258000;  // 2026-01-01 09:00 UTC

struct Ads : testing_support::LevelFixture {
  void SetUp() override {
    LevelFixture::SetUp();
    engine::Services::reset();
    engine::install_house_ads();
    engine::WallClock::use_virtual(kStart);
    HomeController::hidePnLevel = false;
    AdsManager::modeshowAdsFull.clear();
  }
  void TearDown() override {
    LevelFixture::TearDown();
    engine::Services::reset();
    engine::WallClock::use_real();
    HomeController::hidePnLevel = false;
    LevelController::levelCurrent = 1;
    AdsManager::modeshowAdsFull.clear();
  }
  // Frames with the wall clock moving along, as in a headless run.
  void tick(double s) { seconds(s); }
  void start_menu() { start_scene("Level"); }
  bool shown(const std::string& path) {
    engine::GameObject* o = find(path);
    return o && o->active_in_hierarchy();
  }
  void click(const std::string& path) { tap(path); }
  // The gate with an action, as a level's button calls it.
  void gate(const std::string& action) {
    AdsManager::modeshowAdsFull = action;
    AdsManager::showFullAds();
  }
  int adverts_shown() { return count_events("service", "call", "interstitial_shown"); }
  bool card_up() { return shown("/HouseAds/card"); }
  void close_card() {
    ASSERT_TRUE(shown("/HouseAds/card/btn_close")) << "the card's close button is up";
    click("/HouseAds/card/btn_close");
    tick(1.0 / 60);
  }
  int coins() { return prefs->get_int("coin", 0); }
  int reward_events() { return count_events("service", "event", "Reward Ads"); }
  // A level with level 6 or later open, its first interstitial loaded.
  void start_room_with_advert(int level_unlock = 10) {
    prefs->set_int("level_unlock", level_unlock);
    start_room();
    tick(1.1);
    ASSERT_TRUE(engine::Services::ads().interstitial_loaded());
  }
};

// Until level 6 is open the gate never shows an advert, even with one loaded: every action at once.
TEST_F(Ads, NoAdvertWhileLevelFiveOrLessIsOpen) {
  for (std::optional<int> unlock : {std::optional<int>{}, std::optional<int>{1}, std::optional<int>{5}}) {
    for (const char* action : {"pause", "replay", "next", "backLevel"}) {
      SCOPED_TRACE(std::string(action) + " with level_unlock " +
                   (unlock ? std::to_string(*unlock) : "absent"));
      prefs =
          std::make_unique<engine::PrefStore>(dir.path() / ("unlock" + std::to_string(++stores_) + ".db"));
      if (unlock) prefs->set_int("level_unlock", *unlock);
      start_room();
      tick(1.1);
      ASSERT_TRUE(engine::Services::ads().interstitial_loaded());
      const int scenes = count_events("scene");
      gate(action);
      if (std::string(action) == "pause") {
        EXPECT_TRUE(shown("/Canvas/pn_pause"));
        EXPECT_EQ(GameController::mode_gameplay, PAUSE);
      }
      tick(1.0 / 60);
      EXPECT_EQ(adverts_shown(), 0);
      EXPECT_FALSE(card_up());
      EXPECT_EQ(count_events("scene"), scenes + (std::string(action) == "pause" ? 0 : 1));
    }
  }
}

// The spacing counts from the moment an advert was shown: within 120 s (120 itself included) the next
// gate acts at once; later it shows the next one.
TEST_F(Ads, AdvertsAreAtLeastTwoMinutesApart) {
  struct Case {
    double gap;
    bool second_shown;
  };
  for (Case c : {Case{30, false}, Case{120, false}, Case{121, true}}) {
    SCOPED_TRACE("second gate " + std::to_string(c.gap) + " s after the first advert");
    engine::WallClock::use_virtual(kStart);
    start_room_with_advert();
    gate("none");
    ASSERT_EQ(adverts_shown(), 1);
    const double shown_at = AdsManager::Instance()->lastTimeShowAds;
    EXPECT_DOUBLE_EQ(shown_at, engine::WallClock::now());
    tick(2.1);
    close_card();
    tick(1.1);  // the next one loads
    ASSERT_TRUE(engine::Services::ads().interstitial_loaded());
    engine::WallClock::use_virtual(shown_at + c.gap);
    gate("none");
    EXPECT_EQ(adverts_shown(), c.second_shown ? 2 : 1);
    EXPECT_EQ(card_up(), c.second_shown);
  }
}

// No advert loaded (the network fails): the action happens at once and a new one is asked for.
TEST_F(Ads, NoAdvertLoadedActsAtOnceAndAsksForAnother) {
  prefs->set_int("house_ads_fail", 1);
  prefs->set_int("level_unlock", 10);
  start_room();
  tick(1.1);
  EXPECT_EQ(count_events("service", "call", "interstitial_failed"), 1);
  const int requests = count_events("service", "call", "load_interstitial");
  click("/Canvas/btn_pause");
  EXPECT_TRUE(shown("/Canvas/pn_pause"));
  EXPECT_EQ(adverts_shown(), 0);
  EXPECT_EQ(count_events("service", "call", "load_interstitial"), requests + 1);
}

// Pausing through an advert: the pause panel comes only once the card is closed, and the card can be
// closed only after its first two seconds.
TEST_F(Ads, PauseThroughAnAdvertShowsThePanelWhenTheAdvertCloses) {
  start_room_with_advert();
  click("/Canvas/btn_pause");
  EXPECT_TRUE(card_up());
  EXPECT_TRUE(engine::Services::game_hidden());
  EXPECT_FALSE(shown("/Canvas/pn_pause"));
  EXPECT_FALSE(shown("/HouseAds/card/btn_close"));
  tick(1.0);
  EXPECT_FALSE(shown("/HouseAds/card/btn_close")) << "not closable in its first two seconds";
  EXPECT_FALSE(shown("/Canvas/pn_pause"));
  tick(1.1);
  close_card();
  EXPECT_FALSE(card_up());
  EXPECT_FALSE(engine::Services::game_hidden());
  EXPECT_TRUE(shown("/Canvas/pn_pause"));
  EXPECT_EQ(GameController::mode_gameplay, PAUSE);
}

// Each interstitial carries the action out when it is closed, not only the first one.
TEST_F(Ads, TwoAdvertsClosedInARowBothCarryOutTheirAction) {
  start_room_with_advert();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    click("/Canvas/btn_pause");
    ASSERT_EQ(adverts_shown(), round);
    tick(2.1);
    close_card();
    EXPECT_TRUE(shown("/Canvas/pn_pause"));
    click("/Canvas/pn_pause/btn_resume");
    tick(121);
    EXPECT_FALSE(shown("/Canvas/pn_pause"));
  }
  // And an advert closed on the way out of a level carries out the action current at that moment.
  LevelController::levelCurrent = 7;
  gate("next");
  ASSERT_EQ(adverts_shown(), 3);
  AdsManager::modeshowAdsFull = "backLevel";
  tick(2.1);
  close_card();
  EXPECT_EQ(world->scene_name(), "Level");
  EXPECT_TRUE(HomeController::hidePnLevel);
}

// A broken card file: one clear line, and the adverts still run on a plain card.
TEST_F(Ads, ABrokenCardFileStillShowsAClosableCard) {
  dir.write("data/ads/cards.json", "{ \"cards\": [ { \"title\": ");
  start_room_with_advert();
  click("/Canvas/btn_pause");
  ASSERT_TRUE(card_up());
  EXPECT_EQ(find("/HouseAds/card/title")->get_component<engine::Label>()->text, "Zorbelin");
  int complaints = 0;
  for (const auto& line : world->log().lines()) complaints += line.find("cards.json") != std::string::npos;
  EXPECT_EQ(complaints, 1);
  tick(2.1);
  close_card();
  EXPECT_TRUE(shown("/Canvas/pn_pause"));
}

// "next" raises the level on 1 to 49; past the last openable level it opens the level select.
TEST_F(Ads, NextLoadsTheFollowingLevelOrTheLevelSelectAfterFifty) {
  struct Case {
    int level;
    const char* scene;
    int then_level;
  };
  use_test_level(testing_support::kRoom);
  for (int n : {1, 2, 49, 50})
    dir.write("data/levels/Level " + std::to_string(n) + ".json", testing_support::kRoom);
  for (Case c : {Case{1, "Game", 2}, Case{49, "Game", 50}, Case{50, "Level", 50}}) {
    SCOPED_TRACE(c.level);
    HomeController::hidePnLevel = false;
    start_level(c.level);
    gate("next");
    tick(2.0 / 60);
    EXPECT_EQ(world->scene_name(), c.scene);
    EXPECT_EQ(LevelController::levelCurrent, c.then_level);
    EXPECT_EQ(HomeController::hidePnLevel, std::string(c.scene) == "Level");
    if (std::string(c.scene) == "Game") {
      EXPECT_EQ(GameController::level_current, c.then_level) << "the following level plays";
    } else {
      EXPECT_TRUE(shown("/Canvas/pn_Level")) << "the menu opens on the level select";
    }
  }
}

// No video to play (rewards switched off, or the network failing): the notice for two seconds, no coins;
// only a working network is asked again.
TEST_F(Ads, NoVideoShowsTheNoticeForTwoSeconds) {
  struct Case {
    const char* name;
    bool rewards_on;
    bool network_fails;
    int new_requests;
  };
  for (Case c : {Case{"rewards off", false, false, 0}, Case{"network failing", true, true, 1}}) {
    SCOPED_TRACE(c.name);
    prefs = std::make_unique<engine::PrefStore>(dir.path() / ("video" + std::to_string(++stores_) + ".db"));
    if (c.network_fails) prefs->set_int("house_rewarded_fail", 1);
    start_room();
    AdsManager::Instance()->isHasReward = c.rewards_on;
    tick(1.1);
    click("/Canvas/btn_video");
    const int requests = count_events("service", "call", "load_rewarded");
    click("/Canvas/pn_showAds/btn_watch");
    EXPECT_TRUE(shown("/Canvas/cantLoadAds"));
    EXPECT_FALSE(card_up());
    EXPECT_EQ(count_events("service", "call", "show_rewarded"), 0);
    EXPECT_EQ(count_events("service", "call", "load_rewarded"), requests + c.new_requests);
    tick(1.9);
    EXPECT_TRUE(shown("/Canvas/cantLoadAds"));
    tick(0.2);
    EXPECT_FALSE(shown("/Canvas/cantLoadAds"));
    tick(1.1);
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(reward_events(), 0);
  }
}

// A video watched to its end in a level pays exactly 100 once and closes the offer.
TEST_F(Ads, AVideoWatchedToTheEndInALevelPaysOneHundred) {
  prefs->set_int("coin", 40);
  start_room();
  tick(1.1);
  click("/Canvas/btn_video");
  click("/Canvas/pn_showAds/btn_watch");
  ASSERT_TRUE(card_up());
  EXPECT_TRUE(shown("/HouseAds/card/btn_close")) << "a video can be left at once";
  EXPECT_TRUE(shown("/HouseAds/card/countdown"));
  click("/HouseAds/card/title");  // a tap on the card, in the middle of the level's screen
  tick(4.8 - 2.0 / 60);
  EXPECT_EQ(coins(), 40) << "not before the countdown ends";
  tick(0.3);
  EXPECT_EQ(coins(), 140);
  EXPECT_EQ(reward_events(), 1);
  EXPECT_FALSE(shown("/Canvas/pn_showAds"));
  close_card();
  EXPECT_FALSE(card_up());
  EXPECT_EQ(coins(), 140);
  EXPECT_EQ(count_events("fire"), 0) << "the taps on the card and the one that closes it fire nothing";
  EXPECT_EQ(count_events("service", "call", "load_rewarded"), 2) << "the next video is asked for";
}

// Closed before its countdown ends: no coins, no reward event, and the offer stays.
TEST_F(Ads, AVideoClosedEarlyPaysNothing) {
  start_room();
  tick(1.1);
  click("/Canvas/btn_video");
  click("/Canvas/pn_showAds/btn_watch");
  tick(3);
  close_card();
  tick(5);
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(reward_events(), 0);
  EXPECT_TRUE(shown("/Canvas/pn_showAds"));
}

// On the home screen the reward closes the menu's offer.
TEST_F(Ads, AVideoOnTheHomeScreenPaysAndClosesItsOffer) {
  start_menu();
  tick(1.1);
  click("/Canvas/pn_Home/btn_reward");
  ASSERT_TRUE(shown("/Canvas/pn_watchVideo"));
  click("/Canvas/pn_watchVideo/btn_watch");
  tick(5.1);
  EXPECT_EQ(coins(), 100);
  EXPECT_FALSE(shown("/Canvas/pn_watchVideo"));
}

// The banner: up in the menus and in the level's shop, down in play; a banner that loads while it
// should be hidden stays hidden.
TEST_F(Ads, TheBannerShowsInTheMenusAndTheShopAndHidesInPlay) {
  prefs->set_int("level_unlock", 10);
  start_menu();
  EXPECT_FALSE(shown("/HouseAds/banner")) << "still loading";
  tick(1.1);
  EXPECT_TRUE(shown("/HouseAds/banner"));
  EXPECT_TRUE(AdsManager::Instance()->isBannerLoaded);

  LevelController::levelCurrent = 6;
  world->load_scene("Game");
  tick(2.0 / 60);
  ASSERT_EQ(world->scene_name(), "Game");
  EXPECT_FALSE(shown("/HouseAds/banner")) << "play";
  click("/Canvas/btn_shop_1");
  EXPECT_TRUE(shown("/HouseAds/banner")) << "the shop";
  click("/Canvas/pn_shop/btn_exit_shop");
  EXPECT_FALSE(shown("/HouseAds/banner")) << "back to play";

  // Straight into a level: the banner answers after the level has hidden it.
  start_level(3);
  tick(1.1);
  EXPECT_TRUE(AdsManager::Instance()->isBannerLoaded);
  EXPECT_FALSE(shown("/HouseAds/banner"));
}

}  // namespace
