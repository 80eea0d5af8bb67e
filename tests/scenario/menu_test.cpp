// The menu scene played headless on the game's real data: the home screen, the level select's grid
// and pages, the back key, and the level buttons, driven by clicks on the real buttons.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "menus/button_level_element.hpp"
#include "menus/folio_slider.hpp"
#include "menus/home_controller.hpp"
#include "menus/level_controller.hpp"
#include "menus/menu_report.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/screen_point.hpp"
#include "support/level_fixture.hpp"
#include "support/run_binary.hpp"

using namespace zorbelin;
using testing_support::quote;
using testing_support::run_zorbelin;

namespace {

// Fixture for the menu scene. hidePnLevel and levelCurrent are statics that outlive the world, so
// TearDown puts them back; otherwise a test that started level 3 or came back from a level would
// change where the next one begins. The helpers need start_menu to have run, since they look
// objects up in the loaded scene.
struct Menu : testing_support::LevelFixture {
  void TearDown() override {
    HomeController::hidePnLevel = false;
    LevelController::levelCurrent = 1;
    LevelFixture::TearDown();
  }
  // Opens the menu scene on a store holding `keys`.
  void start_menu(const std::vector<std::pair<std::string, int>>& keys = {}) {
    // Written before the scene loads, because the grid, the header and the opening page are built
    // from these keys.
    for (auto& [k, v] : keys) prefs->set_int(k, v);
    start_scene("Level");
  }
  // A press and release on the object's centre, as a player's tap.
  void click(const std::string& path) {
    tap(path);
    // What the click opened starts on the frame after.
    frames(1);
  }
  void key(const std::string& name) {
    input().queue_key(name);
    frames(1);
  }
  // Built afresh on each call, so a copy kept in a variable does not follow later clicks.
  engine::Json report() {
    engine::Json r;
    add_menu_report(*world, r);
    return r["menu"];
  }
  // Levels count from 1 and the report's array from 0.
  engine::Json level(int n) { return report()["levels"][n - 1]; }
  // False for a path that does not exist as well as for an object hidden by itself or by a parent.
  bool shown(const std::string& path) {
    engine::GameObject* o = find(path);
    return o && o->active_in_hierarchy();
  }
  FolioSlider& slider() { return *find("/Canvas/pn_Level/scroll")->get_component<FolioSlider>(); }
  // Takes a page index from 0, while the page objects are named from 1.
  float page_scale(int i) {
    return find("/Canvas/pn_Level/scroll/content/page_" + std::to_string(i + 1))->transform().local_scale().x;
  }
  // Thirty buttons to a page: level 30 is page_1/#29, and level 31 is page_2/#0.
  std::string level_path(int n) {
    int page = (n - 1) / 30;
    return "/Canvas/pn_Level/scroll/content/page_" + std::to_string(page + 1) + "/#" +
           std::to_string((n - 1) % 30);
  }
};

TEST_F(Menu, FirstStartOpensHomeAndBuildsTheGridOfANewPlayer) {
  start_menu();
  auto m = report();
  EXPECT_EQ(m["panel"], "home");
  EXPECT_EQ(m["header"], "SPRING (1/90)");
  EXPECT_EQ(m["shop_button"], false) << "the shop waits for level 5's shop tutorial";
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(prefs->get_int("coin", -1), 0) << "the coin key exists from the first start";
  ASSERT_EQ(m["levels"].size(), 90u);
  EXPECT_EQ(level(1)["state"], "current");
  EXPECT_EQ(level(1)["stars"], 0);
  EXPECT_EQ(level(1)["interactable"], true);
  for (int n = 2; n <= 90; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(level(n)["state"], "locked");
    EXPECT_EQ(level(n)["interactable"], false);
    // The boundary is 50: it is locked but can open later, while 51 and up are marked as coming
    // soon.
    EXPECT_EQ(level(n)["soon"], n > 50);
  }
  // A level past the last that can open shows only its fourth child.
  engine::GameObject* b = find(level_path(51));
  ASSERT_NE(b, nullptr);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_FALSE(b->child(k)->active_self()) << k;
  EXPECT_TRUE(b->child(3)->active_self());
  EXPECT_EQ(b->get_component<ButtonLevelElement>()->level, 51);
}

TEST_F(Menu, StarsCountTheMissionsOfCompletedAndCurrentLevels) {
  start_menu({{"level_unlock", 5},
              {keys::mission_1(2), 1},
              {keys::mission_2(2), 1},    // both done
              {keys::mission_2(3), 1},    // one done
              {keys::mission_1(5), 1}});  // met in a lost attempt
  // A completed level has one star for the win and one for each mission done, so level 2 has 1 + 2
  // = 3 and level 3 has 1 + 1 = 2. Level 5 is not won yet, so its single star comes from the
  // mission alone.
  struct Case {
    int level;
    const char* state;
    int stars;
  } cases[] = {{1, "completed", 1}, {2, "completed", 3}, {3, "completed", 2},
               {4, "completed", 1}, {5, "current", 1},   {6, "locked", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(level(c.level)["state"], c.state);
    EXPECT_EQ(level(c.level)["stars"], c.stars);
  }
  EXPECT_EQ(report()["header"], "SPRING (5/90)");
}

TEST_F(Menu, AfterTheLastOpenableLevelIsWonTheSelectOpensOnTheSecondPage) {
  // Winning level 50 leaves level_unlock at 51, a level that cannot open. The header still shows
  // 51, and the page is (51 - 1) / 30 = 1, counted from 0.
  start_menu({{"level_unlock", 51}});
  click("/Canvas/pn_Home/btn_play");
  auto m = report();
  EXPECT_EQ(m["panel"], "level");
  EXPECT_EQ(m["header"], "SPRING (51/90)");
  EXPECT_EQ(m["page"], 1);
  for (int n = 1; n <= 50; ++n) EXPECT_EQ(level(n)["state"], "completed") << n;
  EXPECT_EQ(level(51)["state"], "locked");
  EXPECT_EQ(level(51)["soon"], true) << "51 looks like 52 to 90";
  EXPECT_EQ(level(51)["interactable"], false);
  EXPECT_EQ(m["shop_button"], true);
}

TEST_F(Menu, OnlyThePageOfTheHighestOpenLevelShows) {
  start_menu({{"level_unlock", 45}});
  click("/Canvas/pn_Home/btn_play");
  // Level 45 lies on page (45 - 1) / 30 = 1, the second.
  EXPECT_EQ(slider()._currentPage, 1);
  EXPECT_FLOAT_EQ(page_scale(0), 0);
  // Just after opening the page stands at 0.93; only after a slide has run its course is the exact
  // 0.9 expected.
  EXPECT_FLOAT_EQ(page_scale(1), 0.93f);
  EXPECT_FLOAT_EQ(page_scale(2), 0);
  // The next button slides there; the page on show settles at 0.9, the others stay out of sight.
  click("/Canvas/pn_Level/btn_next");
  // Gives the slide time to finish; the _lerp check below confirms that it has.
  frames(90);
  EXPECT_EQ(slider()._currentPage, 2);
  EXPECT_FALSE(slider()._lerp);
  EXPECT_FLOAT_EQ(page_scale(2), 0.9f);
  EXPECT_FLOAT_EQ(page_scale(1), 0);
  EXPECT_FALSE(find("/Canvas/pn_Level/btn_next")->get_component<engine::Button>()->interactable);
  EXPECT_TRUE(find("/Canvas/pn_Level/btn_prev")->get_component<engine::Button>()->interactable);
  click("/Canvas/pn_Level/btn_next");
  frames(30);
  EXPECT_EQ(slider()._currentPage, 2) << "next on the last page stays there";
}

// The desktop's ways through the pages: arrow and page keys, the mouse wheel, the indicator icons.
TEST_F(Menu, KeysWheelAndIconsMoveOnePage) {
  start_menu();
  click("/Canvas/pn_Home/btn_play");
  ASSERT_EQ(slider()._currentPage, 0);
  struct Step {
    const char* what;
    std::function<void()> act;
    int page;
  } steps[] = {
      {"right", [&] { key("right"); }, 1},
      {"pagedown", [&] { key("pagedown"); }, 2},
      {"left", [&] { key("left"); }, 1},
      {"pageup", [&] { key("pageup"); }, 0},
      {"left on the first page", [&] { key("left"); }, 0},
      {"wheel towards the user",
       [&] {
         input().queue_wheel({0, -1});
         frames(1);
       },
       1},
      {"wheel away",
       [&] {
         input().queue_wheel({0, 1});
         frames(1);
       },
       0},
      {"third icon", [&] { click("/Canvas/pn_Level/indicators/icon_3"); }, 2},
  };
  // The steps run in order and each starts from the page the one before it left: 0, 1, 2, 1, 0, 0,
  // 1, 0, 2. Reordering them changes the expected pages.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    // Lets the slide come to rest, since the scales are compared with their settled values and the
    // next step must start from a still page.
    frames(90);
    EXPECT_EQ(slider()._currentPage, s.page);
    EXPECT_EQ(report()["page"], s.page);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(page_scale(i), i == s.page ? 0.9f : 0.0f) << i;
    auto* icon = find("/Canvas/pn_Level/indicators/icon_" + std::to_string(s.page + 1))
                     ->get_component<engine::Image>();
    EXPECT_EQ(icon->sprite.path(), "ui/page_on.svg");
  }
}

TEST_F(Menu, ADragOnTheButtonsPagesAndIsNoClick) {
  start_menu({{"level_unlock", 3}});
  click("/Canvas/pn_Home/btn_play");
  auto at = *engine::screen_point_of(*find(level_path(2)));
  // The press lands on level 2, which is open here, so a release taken as a click would load the
  // "Game" scene. The pointer then moves left in 20 steps of 12, 240 in all, and is released where
  // the last move ended.
  input().queue({engine::PointerEvent::Kind::Down, at});
  frames(1);
  for (int i = 1; i <= 20; ++i) {
    input().queue({engine::PointerEvent::Kind::Move, at + engine::Vec2{-12.0f * i, 0}});
    frames(1);
  }
  input().queue({engine::PointerEvent::Kind::Up, at + engine::Vec2{-240, 0}});
  frames(90);
  EXPECT_EQ(slider()._currentPage, 1);
  EXPECT_EQ(world->scene_name(), "Level") << "the press that became a drag did not start level 2";
}

TEST_F(Menu, SoundButtonClicksOnlyWhenItTurnsSoundOn) {
  start_menu();
  // Counts the click sounds in the event log. Turning sound off adds none, turning it on adds one,
  // and the music button adds one even as it switches music off, hence before, before + 1 and
  // before + 2.
  auto clicks = [&] { return count_events("sound", "name", "Button"); };
  auto* icon = find("/Canvas/pn_Home/img_sound")->get_component<engine::Image>();
  int before = clicks();
  click("/Canvas/pn_Home/img_sound");
  EXPECT_EQ(prefs->get_int("sound", -1), 0);
  EXPECT_EQ(clicks(), before) << "no click once sound is off";
  EXPECT_EQ(icon->sprite.path(), "ui/icon_sound_off.svg");
  click("/Canvas/pn_Home/img_sound");
  EXPECT_EQ(prefs->get_int("sound", -1), 1);
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_EQ(icon->sprite.path(), "ui/icon_sound_on.svg");
  // Music clicks first, then switches.
  auto* music = find("/Canvas/pn_Home/img_mussic")->get_component<engine::Image>();
  click("/Canvas/pn_Home/img_mussic");
  EXPECT_EQ(prefs->get_int("music", -1), 0);
  EXPECT_EQ(clicks(), before + 2);
  EXPECT_EQ(music->sprite.path(), "ui/icon_music_off.svg");
}

// Every coin display of the menu shows the balance, the shop's too, and follows a purchase there.
TEST_F(Menu, TheMenusCoinDisplaysShowTheBalance) {
  start_menu({{"coin", 2500}, {"tutorial5", 1}, {"level_unlock", 6}});
  auto text = [&](const std::string& path) { return find(path)->get_component<engine::Label>()->text; };
  EXPECT_EQ(text("/Canvas/pn_Home/coin_bar/txt_coin"), "2500");
  click("/Canvas/pn_Home/btnShop");
  EXPECT_EQ(text("/Canvas/pn_Shop/txt_coin"), "2500");
  click("/Canvas/pn_Shop/items/Damage/buy");
  // Leaves time for the purchase to reach the display; this Damage step costs 200, so 2500 becomes
  // 2300.
  seconds(0.6);
  EXPECT_EQ(prefs->get_int("coin", 0), 2300);
  EXPECT_EQ(text("/Canvas/pn_Shop/txt_coin"), "2300");
}

TEST_F(Menu, BackFromALevelOpensTheSelectUntilTheHomeButton) {
  // Set before the scene loads, as on the way back from a level, because it decides which panel
  // the scene opens on.
  HomeController::hidePnLevel = true;
  start_menu();
  EXPECT_EQ(report()["panel"], "level");
  EXPECT_FALSE(shown("/Canvas/pn_Home"));
  click("/Canvas/pn_Level/btn_home");
  EXPECT_EQ(report()["panel"], "home");
  EXPECT_FALSE(HomeController::hidePnLevel);
  // Loads the scene a second time to show that the home button cleared the flag for later visits
  // too, not just for the panel on show.
  world->load_scene_now("Level");
  frames(1);
  EXPECT_EQ(report()["panel"], "home") << "later visits open on the home screen";
}

TEST_F(Menu, ALevelButtonStartsItsLevelAndALockedOneDoesNothing) {
  start_menu({{"level_unlock", 3}});
  click("/Canvas/pn_Home/btn_play");
  // Level 4 is locked while level_unlock is 3, so the scene and levelCurrent must stay as they
  // were; level 3 then proves that the same kind of click does start an open level.
  click(level_path(4));
  EXPECT_EQ(world->scene_name(), "Level");
  EXPECT_EQ(LevelController::levelCurrent, 1);
  click(level_path(3));
  EXPECT_EQ(world->scene_name(), "Game");
  EXPECT_EQ(LevelController::levelCurrent, 3);
  EXPECT_EQ(gc().level_current, 3);
}

TEST_F(Menu, BackKeyClosesWhatIsOnTopAndAsksBeforeQuitting) {
  start_menu({{"level_unlock", 9}});
  click("/Canvas/pn_Home/btn_play");
  key("back");
  EXPECT_EQ(report()["panel"], "home");
  click("/Canvas/pn_Home/btnShop");
  EXPECT_EQ(report()["panel"], "shop");
  EXPECT_TRUE(shown("/Canvas/pn_Shop/items"));
  // Pins the place of "items" among the shop panel's children, so that moving it in the scene data
  // shows up here.
  EXPECT_EQ(find("/Canvas/pn_Shop")->child(3)->name(), "items");
  key("back");
  EXPECT_EQ(report()["panel"], "home");
  // Opens a popup over the home panel: the first back key closes only that popup, and the next
  // one, with nothing left to close, asks about quitting.
  click("/Canvas/pn_Home/btn_reward");
  EXPECT_EQ(report()["popup"], "watchVideo");
  key("back");
  EXPECT_EQ(report()["popup"], nullptr);
  key("back");
  EXPECT_EQ(report()["popup"], "quit");
  click("/Canvas/pn_quit/btn_no");
  EXPECT_EQ(report()["popup"], nullptr);
  EXPECT_FALSE(world->quit_requested());
  // Brings the quit question up again, since No has just closed it.
  key("back");
  click("/Canvas/pn_quit/btn_yes");
  EXPECT_TRUE(world->quit_requested());
}

// The game started with no arguments opens the home screen; quitting there ends the run.
TEST_F(Menu, TheGameOpensOnTheHomeScreenAndQuitsFromIt) {
  auto script = dir.write("quit.txt",
                          "at 0.1 wheel -1   # nothing to page on the home screen\n"
                          "at 0.2 key back\n"
                          "at 0.4 click /Canvas/pn_quit/btn_yes\n");
  // Runs the real program with a store of its own, so it starts as a new player whatever the
  // fixture's store holds.
  auto r = run_zorbelin("--headless --seconds 5 --report - --script " + quote(script.string()) + " --prefs " +
                            quote((dir.path() / "run.db").string()),
                        dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["scene"], "Level");
  EXPECT_EQ(j["menu"]["panel"], "home");
  // The run ends while the question is still up, so the report shows it open.
  EXPECT_EQ(j["menu"]["popup"], "quit");
  // The click on Yes comes at 0.4 s and the limit is 5 s, so a time below 1 means the click ended
  // the run and not the limit.
  EXPECT_LT(j["time"].get<double>(), 1.0) << "Yes ended the run";
}

}  // namespace
