// The level screen's buttons, pressed the way a player presses them (a press and a release on the
// button's place on screen), and the back key.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/game_static.hpp"
#include "level/button_game.hpp"
#include "level/game_controller.hpp"
#include "menus/home_controller.hpp"
#include "menus/level_controller.hpp"
#include "menus/menu_rate.hpp"
#include "platform/services/services.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/notice.hpp"
#include "platform/ui/screen_point.hpp"
#include "services/ads_manager.hpp"
#include "support/level_fixture.hpp"
#include "support/run_binary.hpp"
#include "weapons/item_manager.hpp"

using namespace zorbelin;

namespace {

// State that outlives a world is put back before a test: hidePnLevel is a static, so a test that
// left through a home button would otherwise hand its true to the next one. Table tests call
// TearDown and SetUp themselves, once per row, which keeps the calls paired with the ones gtest
// makes around the whole test.
struct Buttons : testing_support::LevelFixture {
  void SetUp() override {
    LevelFixture::SetUp();
    HomeController::hidePnLevel = false;
    engine::Services::reset();  // the recording store link: nothing opens a browser
  }
  // Reads the object's own active flag. A path that finds nothing also gives false, so a negative
  // check on a mistyped path would pass; most tests first see the same panel shown.
  bool shown(const std::string& path) {
    engine::GameObject* o = find(path);
    return o && o->active_self();
  }
  void click(const std::string& path) { tap(path); }
  // The key is only queued, so a frame has to run before its effect can be checked.
  void key_back() {
    input().queue_key("back");
    frames(1);
  }
  // Counts from the log's beginning, not since the last look, so a test compares totals or keeps
  // an earlier count to compare with.
  int sounds() { return count_events("sound", "name", "Button"); }
  // The level is won: the last zombie has gone; the win panel's buttons have grown in.
  void win() {
    // Setting the counter to zero stands in for killing the zombies. The wait of 3.5 s covers the
    // panel's arrival and the growth of its buttons. A failed ASSERT leaves this helper but not
    // the test that called it.
    GameController::numberZombieCurrent = 0;
    seconds(3.5);
    ASSERT_TRUE(shown("/Canvas/pn_win"));
  }
  // Levels of the test's own beside the room: `levels` are written as copies of it.
  void use_rooms(std::initializer_list<int> levels) {
    // The room is set up even when the list is empty, which is how a test gets a data folder with
    // no numbered copies. A level that a button will load has to be listed as well as the one
    // being started.
    use_test_level(testing_support::kRoom);
    for (int n : levels)
      dir.write("data/levels/Level " + std::to_string(n) + ".json", testing_support::kRoom);
  }
};

// Taps on buttons must not count as aiming, so the test checks both the fire events and the
// ammunition: four bullets are still there after three taps, and a real shot then adds exactly one
// event.
TEST_F(Buttons, PauseThenResumeReturnsToPlayAfterATenthAndNeitherTapFires) {
  start_room();
  ASSERT_EQ(GameController::mode_gameplay, PLAY);
  click("/Canvas/btn_pause");
  EXPECT_TRUE(shown("/Canvas/pn_pause"));
  EXPECT_EQ(GameController::mode_gameplay, PAUSE);
  EXPECT_EQ(sounds(), 1);
  seconds(0.5);
  // A tap on the dim beside the panel reaches nothing behind it: not the sound switch under it.
  click("/Canvas/img_sound");
  // The default of -1 tells a switch that was never stored from one that was turned off; 1 here
  // means the tap on the covered switch changed nothing.
  EXPECT_EQ(prefs->get_int("sound", -1), 1);
  EXPECT_EQ(sounds(), 1);
  EXPECT_TRUE(shown("/Canvas/pn_pause"));
  click("/Canvas/pn_pause/btn_resume");
  EXPECT_FALSE(shown("/Canvas/pn_pause"));
  EXPECT_EQ(GameController::mode_gameplay, PAUSE) << "not yet: play resumes 0.1 s after the tap";
  // Together with the check just before it, this brackets the delay: still PAUSE right after the
  // tap, PLAY a tenth of a second later.
  seconds(0.1);
  EXPECT_EQ(GameController::mode_gameplay, PLAY);
  seconds(0.5);
  EXPECT_EQ(count_events("fire"), 0) << "no tap on a button fired a shot";
  EXPECT_EQ(gc().number_bullet_current, 4);
  shoot({2, 0});
  EXPECT_EQ(count_events("fire"), 1) << "the next tap on the level fires";
}

TEST_F(Buttons, PauseWhileTheShopIsOpenDoesNothingAndMakesNoSound) {
  start_room();
  click("/Canvas/btn_upgrade");
  ASSERT_TRUE(shown("/Canvas/pn_shop"));
  // Opening the shop has already made its own click, so the later checks compare with this count
  // and not with zero.
  const int before = sounds();
  // The tap below is stopped by the shop's dim and never proves what the handler does. Calling
  // ButtonPause directly tests that it refuses by itself while the shop is open.
  gc().game_object().get_component<ButtonGame>()->ButtonPause();
  click("/Canvas/btn_pause");  // under the shop's dim
  frames(2);
  EXPECT_FALSE(shown("/Canvas/pn_pause"));
  EXPECT_TRUE(shown("/Canvas/pn_shop"));
  EXPECT_EQ(sounds(), before);
  // This counts sounds of any name against the earlier count of button clicks, so it fails if any
  // other sound has played since the test began, not just a second click.
  EXPECT_EQ(count_events("sound"), before) << "no other sound either";
}

TEST_F(Buttons, BackKeyPausesResumesAndClosesTheShopAndTheOffer) {
  start_room();
  key_back();
  EXPECT_TRUE(shown("/Canvas/pn_pause"));
  EXPECT_EQ(GameController::mode_gameplay, PAUSE);
  key_back();
  EXPECT_FALSE(shown("/Canvas/pn_pause"));
  // Resuming takes 0.1 s, so 0.15 s is past it with a margin. The same wait follows the shop and
  // the offer below.
  seconds(0.15);
  EXPECT_EQ(GameController::mode_gameplay, PLAY);

  click("/Canvas/btn_upgrade");
  ASSERT_TRUE(shown("/Canvas/pn_shop"));
  key_back();
  EXPECT_FALSE(shown("/Canvas/pn_shop"));
  // One press must be used up by one panel. If the key also reached the pause handler, the shop
  // would close and the pause panel would open in the same frame.
  EXPECT_FALSE(shown("/Canvas/pn_pause")) << "the back key that closes the shop does not pause as well";
  seconds(0.15);
  EXPECT_EQ(GameController::mode_gameplay, PLAY);

  click("/Canvas/btn_video");
  ASSERT_TRUE(shown("/Canvas/pn_showAds"));
  key_back();
  EXPECT_FALSE(shown("/Canvas/pn_showAds"));
  seconds(0.15);
  EXPECT_EQ(GameController::mode_gameplay, PLAY);
  EXPECT_EQ(count_events("fire"), 0);
}

TEST_F(Buttons, BackKeyLeavesATutorialStepAlone) {
  start_level(3);  // first visit: the molotov button waits on the dark overlay
  ASSERT_TRUE(shown("/Canvas/pn_black"));
  key_back();
  // The wait is longer than the 0.1 s that a resume takes, so a back key that wrongly started one
  // would show as PLAY by the time the mode is checked.
  seconds(0.2);
  EXPECT_FALSE(shown("/Canvas/pn_pause"));
  EXPECT_EQ(GameController::mode_gameplay, PAUSE);
}

// The mission panel slides in beside the level without dimming it: the star button that opened it
// closes it again.
TEST_F(Buttons, TheMissionPanelLeavesItsButtonInReach) {
  start_room();
  click("/Canvas/gob_button_mission");
  ASSERT_TRUE(shown("/Canvas/pn_mission"));
  // The slide needs time to finish before the button is tapped again, and again before the panel
  // counts as hidden.
  seconds(0.6);
  click("/Canvas/gob_button_mission");
  seconds(0.6);
  EXPECT_FALSE(shown("/Canvas/pn_mission"));
  EXPECT_EQ(GameController::mode_gameplay, PLAY);
}

// Level 1's tutorial lifts the mission button onto its overlay; put back, it lies under the panels
// again, dimmed and out of reach while one is up.
TEST_F(Buttons, TheMissionButtonGoesBackUnderThePanelsAfterLevelOnesTutorial) {
  start_level(1);
  // While the tutorial runs the button is a child of pn_black, hence the longer path. Both taps
  // use it: the first opens the mission panel, the second closes it and sends the button back to
  // the canvas.
  click("/Canvas/pn_black/gob_button_mission");
  seconds(0.6);
  click("/Canvas/pn_black/gob_button_mission");
  seconds(0.6);
  engine::GameObject* button = find("/Canvas/gob_button_mission");
  ASSERT_NE(button, nullptr) << "back on the screen";
  // Siblings are drawn in index order, so a lower index than pn_pause puts the button beneath that
  // panel.
  EXPECT_LT(button->sibling_index(), find("/Canvas/pn_pause")->sibling_index());
}

TEST_F(Buttons, TheVideoOfferPausesAndCancelResumes) {
  start_room();
  click("/Canvas/btn_video");
  EXPECT_TRUE(shown("/Canvas/pn_showAds"));
  EXPECT_EQ(GameController::mode_gameplay, PAUSE) << "taps on the dim around the offer aim at nothing";
  click("/Canvas/pn_showAds/btn_cancel");
  EXPECT_FALSE(shown("/Canvas/pn_showAds"));
  seconds(0.1);
  EXPECT_EQ(GameController::mode_gameplay, PLAY);
  EXPECT_EQ(count_events("fire"), 0);
  // One click for opening the offer and one for cancelling it.
  EXPECT_EQ(sounds(), 2);
}

TEST_F(Buttons, WatchWithNoVideoLoadedShowsTheNoticeForTwoSecondsAndAsksForOne) {
  start_room();
  click("/Canvas/btn_video");
  // The count is taken after the offer opens, so requests made earlier do not matter and the tap
  // on watch must add exactly one.
  const int requests = count_events("service", "call", "load_rewarded");
  click("/Canvas/pn_showAds/btn_watch");
  EXPECT_TRUE(shown("/Canvas/cantLoadAds"));
  EXPECT_TRUE(shown("/Canvas/pn_showAds")) << "the offer stays: the player may try again";
  EXPECT_EQ(count_events("service", "call", "load_rewarded"), requests + 1);
  EXPECT_EQ(count_events("service", "call", "show_rewarded"), 0);
  // The two waits bracket the notice's life: still up after 1.9 s, gone by 2.1 s.
  seconds(1.9);
  EXPECT_TRUE(shown("/Canvas/cantLoadAds"));
  seconds(0.2);
  EXPECT_FALSE(shown("/Canvas/cantLoadAds"));
  EXPECT_EQ(prefs->get_int("coin", 0), 0);
}

// The pause panel's sound switch shows the state of the one on the screen and flips the same switch,
// with the click heard only when sound comes on.
TEST_F(Buttons, ThePausePanelsSoundSwitchFollowsTheScreensOne) {
  start_room();
  click("/Canvas/img_sound");
  ASSERT_EQ(prefs->get_int("sound", -1), 0);
  click("/Canvas/btn_pause");
  // The object is looked up afresh on each call, so the sprite is read as it stands after the
  // latest tap.
  auto sprite = [&] {
    return find("/Canvas/pn_pause/btn_sound")->get_component<engine::Image>()->sprite.path();
  };
  EXPECT_EQ(sprite(), "ui/icon_sound_off.svg");
  // Two taps have been made by now and both were silent: the one that switched sound off and the
  // one on pause, made with sound already off.
  EXPECT_EQ(sounds(), 0);
  click("/Canvas/pn_pause/btn_sound");
  EXPECT_EQ(prefs->get_int("sound", -1), 1);
  EXPECT_EQ(sounds(), 1);
  EXPECT_EQ(sprite(), "ui/icon_sound_on.svg");
  EXPECT_TRUE(shown("/Canvas/pn_pause")) << "the switch leaves the panel up";
}

// One row of the gate table: the state before the win, the button tapped, and where the player
// must end up.
struct GateCase {
  const char* name;
  int level;
  int level_unlock;
  const char* button;  // clicked on the win panel
  const char* scene;   // loaded afterwards
  int level_after;
  bool hide_pn_level;
};

TEST_F(Buttons, WinPanelButtonsLeaveThroughTheGate) {
  // The level after next comes from the level being played: from 2 it is 3 although level_unlock
  // is 10. From 50 there is no next level, so levelCurrent stays 50 and the level select opens.
  const GateCase cases[] = {
      {"next on level 50 returns to the level select", 50, 51, "btn_next", "Level", 50, true},
      {"next does not read level_unlock", 2, 10, "btn_next", "Game", 3, false},
      {"next on level 49 loads 50", 49, 50, "btn_next", "Game", 50, false},
      {"replay plays the same level again", 2, 10, "btn_replay", "Game", 2, false},
      {"home goes back to the level select", 2, 10, "btn_home", "Level", 2, true},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    use_rooms({2, 3, 49, 50});
    prefs->set_int("level_unlock", c.level_unlock);
    // Levels 2 and 3 have their tutorials marked as seen so that a tutorial step does not hold up
    // the play.
    prefs->set_int("tutorial2", 1);
    prefs->set_int("tutorial3", 1);
    start_level(c.level);
    win();
    // Taken before the tap, so that replay, which ends in a scene of the same name, can still be
    // told from a scene that was never rebuilt.
    const int games = count_events("scene", "name", "Game");
    click(std::string("/Canvas/pn_win/") + c.button);
    frames(2);
    EXPECT_EQ(world->scene_name(), c.scene);
    EXPECT_EQ(LevelController::levelCurrent, c.level_after);
    EXPECT_EQ(HomeController::hidePnLevel, c.hide_pn_level);
    if (std::string(c.scene) == "Game") {
      EXPECT_EQ(count_events("scene", "name", "Game"), games + 1) << "the level scene is built afresh";
      EXPECT_EQ(GameController::level_current, c.level_after);
      EXPECT_FALSE(shown("/Canvas/pn_win"));
    }
  }
}

// The win panel's buttons grow in before the win's coins are paid: a player quick to tap one still
// gets the coins the panel showed, once.
TEST_F(Buttons, AWinPanelButtonTappedBeforeTheCoinsArePaidStillPaysThem) {
  const char* const buttons[] = {"btn_home", "btn_replay", "btn_next"};
  for (const char* button : buttons) {
    SCOPED_TRACE(button);
    TearDown();
    SetUp();
    use_rooms({2, 3});
    prefs->set_int("level_unlock", 10);
    prefs->set_int("tutorial2", 1);
    prefs->set_int("tutorial3", 1);
    start_level(2);
    const int coins = prefs->get_int("coin", 0);
    // Counts the exact log line that the payment writes, which shows how often it ran even where
    // the coin total alone would not.
    auto paid = [&] {
      const auto& lines = world->log().lines();
      return static_cast<int>(std::count(lines.begin(), lines.end(), "adfd win"));
    };
    GameController::numberZombieCurrent = 0;
    const std::string path = std::string("/Canvas/pn_win/") + button;
    // Until the button has grown enough to be tapped.
    for (int i = 0; i < 600 && !(find(path) && find(path)->transform().local_scale().x > 0.1f); ++i)
      frames(1);
    // Guards the test's own premise: if the payment had already come, the tap below would prove
    // nothing about an early one.
    ASSERT_EQ(paid(), 0) << "the button could be tapped before the payment";
    click(path);
    frames(2);
    EXPECT_EQ(paid(), 1);
    EXPECT_EQ(prefs->get_int("coin", 0) - coins, GameStatic::reward_win);
    // Long enough for the delayed payment to have come on its own, had the early one not replaced
    // it.
    seconds(3);
    EXPECT_EQ(prefs->get_int("coin", 0) - coins, GameStatic::reward_win) << "and only once";
  }
}

TEST_F(Buttons, PauseReplayAndLevelsReloadOrLeave) {
  start_room();
  click("/Canvas/btn_pause");
  click("/Canvas/pn_pause/btn_replay");
  frames(1);
  // The first event is the room's start, the second the replay.
  EXPECT_EQ(count_events("scene", "name", "Game"), 2);
  EXPECT_EQ(GameController::level_current, 99);
  EXPECT_EQ(GameController::mode_gameplay, PLAY) << "a fresh attempt";
  EXPECT_FALSE(shown("/Canvas/pn_pause"));
  click("/Canvas/btn_pause");
  click("/Canvas/pn_pause/btn_home");
  frames(1);
  EXPECT_EQ(world->scene_name(), "Level");
  EXPECT_TRUE(HomeController::hidePnLevel);
}

TEST_F(Buttons, LoseAndWinPanelsOpenTheShop) {
  for (const char* panel : {"pn_win", "pn_lose"}) {
    SCOPED_TRACE(panel);
    TearDown();
    SetUp();
    prefs->set_int("level_unlock", 7);
    start_room();
    if (std::string(panel) == "pn_win") {
      win();
    } else {
      // With all four kinds of ammunition at zero and zombies still alive the level is lost, and
      // the panel follows within the 9 s waited.
      gc().number_bullet_current = gc().number_grenades_current = gc().number_molotov_current =
          gc().number_tesla_current = 0;
      seconds(9);
      ASSERT_TRUE(shown("/Canvas/pn_lose"));
    }
    click(std::string("/Canvas/") + panel +
          (std::string(panel) == "pn_win" ? "/btn_shop_win" : "/btn_shop_lose"));
    EXPECT_TRUE(shown("/Canvas/pn_shop"));
    click("/Canvas/pn_shop/btn_exit_shop");
    seconds(0.2);
    EXPECT_FALSE(shown("/Canvas/pn_shop"));
    EXPECT_TRUE(shown(std::string("/Canvas/") + panel)) << "the end panel is still there";
    EXPECT_EQ(count_events("fire"), 0);
  }
}

// show_rate is the stored showRate before the win and show_rate_after the value expected once the
// end panel is up; prompt says whether panelRate must appear.
struct RateCase {
  int show_rate;
  int level;
  bool prompt;
  int show_rate_after;
};

TEST_F(Buttons, TheRatePromptComesAfterLevelsSixFourteenAndTwentyUntilRatedOrRefused) {
  // Stages 1 to 4 wait for levels 6, 14, 20 and 28 in turn, and a prompt moves the stage on by
  // one: 1 at level 6 gives 2. Stage 2 at level 6 or stage 1 at level 7 does not match, and -1
  // ends the prompts for good.
  const RateCase cases[] = {
      {1, 6, true, 2},  {2, 14, true, 3}, {3, 20, true, 4},   {4, 28, true, 5},
      {2, 6, false, 2}, {1, 7, false, 1}, {-1, 6, false, -1}, {-1, 14, false, -1},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE("showRate " + std::to_string(c.show_rate) + ", level " + std::to_string(c.level));
    TearDown();
    SetUp();
    use_rooms({6, 7, 14, 20, 28});
    prefs->set_int("showRate", c.show_rate);
    prefs->set_int("tutorial" + std::to_string(c.level), 1);
    start_level(c.level);
    win();
    EXPECT_EQ(shown("/Canvas/panelRate"), c.prompt);
    EXPECT_EQ(prefs->get_int("showRate", 0), c.show_rate_after);
  }
}

TEST_F(Buttons, RateOpensTheStorePageAndEndsThePromptLaterKeepsItNeverEndsIt) {
  struct Choice {
    const char* button;
    int links;
    int show_rate;
  };
  // showRate is left unset and level 6 still prompts. Showing the prompt has already stored 2, so
  // later simply leaves that value, while rate and never overwrite it with -1.
  for (const Choice& c : {Choice{"btn_rate", 1, -1}, Choice{"btn_later", 0, 2}, Choice{"btn_never", 0, -1}}) {
    SCOPED_TRACE(c.button);
    TearDown();
    SetUp();
    use_rooms({6});
    start_level(6);
    win();
    ASSERT_TRUE(shown("/Canvas/panelRate"));
    click(std::string("/Canvas/panelRate/") + c.button);
    EXPECT_FALSE(shown("/Canvas/panelRate"));
    EXPECT_TRUE(shown("/Canvas/pn_win"));
    EXPECT_EQ(count_events("service", "url", "market://details?id=com.zorbelin.game"), c.links);
    EXPECT_EQ(prefs->get_int("showRate", 0), c.show_rate);
  }
}

struct MissingCase {
  const char* file;  // Level 11's file; null: there is none
  const char* notice;
};

TEST_F(Buttons, NextOntoALevelThatCannotStartReturnsToTheLevelSelectWithANotice) {
  // The three ways level 11 can fail: no file, valid JSON that names an unknown template, and text
  // that is not JSON. The first has a notice of its own; the other two share one.
  const MissingCase cases[] = {
      {nullptr, "Level 11 is coming soon!"},
      {R"({ "name": "Level 11", "children": [ { "template": "level/no_such_thing" } ] })",
       "Level 11 could not be loaded."},
      {"{ not json", "Level 11 could not be loaded."},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.notice);
    TearDown();
    SetUp();
    use_rooms({10});
    if (c.file) dir.write("data/levels/Level 11.json", c.file);
    prefs->set_int("level_unlock", 10);
    prefs->set_int("tutorial10", 1);
    start_level(10);
    win();
    seconds(1);
    // Checked before the tap, so that the same value afterwards shows the failed load did not take
    // back what the win had stored.
    ASSERT_EQ(prefs->get_int("level_unlock", 0), 11);
    click("/Canvas/pn_win/btn_next");
    frames(3);
    EXPECT_EQ(world->scene_name(), "Level");
    EXPECT_TRUE(HomeController::hidePnLevel);
    EXPECT_EQ(count_events("notice", "text", c.notice), 1);
    const engine::Notice* notice = engine::Notice::current(*world);
    ASSERT_NE(notice, nullptr) << "the notice outlives the level scene";
    EXPECT_EQ(notice->text(), c.notice);
    EXPECT_EQ(prefs->get_int("level_unlock", 0), 11) << "the win's progress is kept";
    EXPECT_GE(prefs->get_int("coin", 0), 300);
    seconds(4.5);
    EXPECT_EQ(engine::Notice::current(*world), nullptr) << "gone after a few seconds";
  }
}

TEST_F(Buttons, ATapDismissesTheNotice) {
  // No numbered levels are written, so starting level 11 fails and brings up the notice.
  use_rooms({});
  start_level(11);
  frames(2);
  ASSERT_EQ(world->scene_name(), "Level");
  ASSERT_NE(engine::Notice::current(*world), nullptr);
  seconds(1);
  down({0, 0});
  // A frame between press and release lets the press be seen before the finger is lifted.
  frames(1);
  up();
  seconds(0.5);
  EXPECT_EQ(engine::Notice::current(*world), nullptr);
}

// Runs the real program, so it needs none of the fixture's world. Status 0 matters here: a level
// that does not exist is an ordinary ending, not bad input.
TEST(ButtonsHeadless, AMissingLevelEndsInTheLevelSelectWithStatusZeroAndKeepsTheProgress) {
  testing_support::TempDir dir;
  auto r = testing_support::run_zorbelin(
      "--headless --level 51 --seconds 1 --report - --set level_unlock=51 --prefs " +
          testing_support::quote((dir.path() / "p.db").string()),
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto report = engine::Json::parse(r.out);
  EXPECT_EQ(report["scene"], "Level");
  EXPECT_EQ(report["prefs"]["level_unlock"], 51);
  int notices = 0;
  // The comparison gives true or false, which adds 1 or 0; the sum is the number of matching
  // notices.
  for (auto& e : report["events"])
    notices += e["type"] == "notice" && e["text"] == "Level 51 is coming soon!";
  EXPECT_EQ(notices, 1);
  int lines = 0;
  for (auto& l : report["log"]) lines += l.get<std::string>().find("level 51") != std::string::npos;
  EXPECT_EQ(lines, 1) << "one clear line in the log";
}

}  // namespace
