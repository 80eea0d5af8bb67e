#include <gtest/gtest.h>

#include "level/button_game.hpp"
#include "level/game_controller.hpp"
#include "missions/mission_entiti.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/screen_point.hpp"
#include "support/sandbox.hpp"

using namespace zorbelin;
using engine::Vec2;

namespace {

// The shooter and one zombie far away on a floor, with level 1's missions: "1 deaths with headshot"
// (play) and "Use only 3 bullets" (won).
constexpr const char* kOneZombie =
    R"({ "name": "Level 99", "components": [ { "type": "Mission_1" } ], "children": [
  { "template": "level/kill_zone" },
  { "template": "shooter/shooter", "position": [-6.5, -3.2] },
  { "template": "level/wall", "name": "floor", "position": [0, -4.6], "scale": [18, 0.6] },
  { "template": "level/wall", "name": "far_floor", "position": [100, 98.9], "scale": [8, 0.5] },
  { "template": "zombies/zombie_1", "position": [100, 100] } ] })";

struct Missions : testing_support::Sandbox {
  void start() {
    use_test_level(kOneZombie);
    start_level(99);
    seconds(0.5);
  }
  float head_y() { return world->find_with_tag("Zombie_1")->child(0)->transform().position().y; }
  void headshot() { fire_bullet({kAt.x - 3, head_y() - 0.02f}, {1, 0}); }
  engine::GameObject& panel() { return *find("/Canvas/pn_mission"); }
  std::vector<double> times(const std::string& type) {
    std::vector<double> t;
    for (auto& e : world->events().events())
      if (e["type"] == type) t.push_back(e["t"].get<double>());
    return t;
  }
};

TEST_F(Missions, AHeadshotCompletesMissionOnePaysItIconByIconAndTheWinWaitsForThePanel) {
  start();
  const int coins = prefs->get_int("coin", 0);
  headshot();
  for (int i = 0; i < 30 && count_events("mission") == 0; ++i) frames(1);
  ASSERT_EQ(times("mission").size(), 1u);
  const double done = times("mission")[0];
  EXPECT_EQ(prefs->get_int("mission_1_99", 0), 1) << "saved for good at once";
  EXPECT_TRUE(panel().active_self()) << "the panel comes in";
  EXPECT_EQ(GameController::mode_gameplay, PAUSE);
  seconds(2.6);
  // Five icons of 20, the first about 1.45 s after the completion, 0.1 s apart.
  std::vector<double> paid;
  for (auto& e : world->events().events())
    if (e["type"] == "coin" && e["amount"] == 20) paid.push_back(e["t"].get<double>());
  ASSERT_EQ(paid.size(), 5u);
  EXPECT_NEAR(paid[0] - done, 1.45, 0.05);
  EXPECT_NEAR(paid[4] - paid[0], 0.4, 0.05);
  EXPECT_FALSE(find("/Canvas/pn_mission/reward_1")->active_self()) << "mission 1's reward group is hidden";
  EXPECT_TRUE(find("/Canvas/pn_mission/star_yelow_1")->active_self());
  // The zombie was the last one: the won-kind mission 2 completes at the win (no bullet was fired
  // through the level's own firing), and the win panel waits until every mission panel is gone.
  seconds(8);
  EXPECT_EQ(times("mission").size(), 2u);
  EXPECT_EQ(prefs->get_int("mission_2_99", 0), 1);
  ASSERT_TRUE(find("/Canvas/pn_win")->active_self());
  double win_at = -1, last_panel_out = -1;
  for (auto& e : world->events().events()) {
    if (e["type"] != "panel") continue;
    if (e["name"] == "pn_win" && e["shown"] == true && win_at < 0) win_at = e["t"].get<double>();
    if (e["name"] == "pn_mission" && e["shown"] == false) last_panel_out = e["t"].get<double>();
  }
  EXPECT_GT(win_at, last_panel_out) << "the win panel only after the mission panel left";
  EXPECT_EQ(prefs->get_int("coin", 0) - coins, 30 + 100 + 100 + GameStatic::reward_win)
      << "each mission paid once";
  EXPECT_EQ(prefs->get_int("star99", 0), 3);
}

TEST_F(Missions, AMissionDoneInAnEarlierAttemptIsNeverCompletedAgainAndShowsItsStar) {
  prefs->set_int("mission_1_99", 1);
  start();
  headshot();
  seconds(1.5);
  EXPECT_EQ(times("mission").size(), 0u) << "no second completion";
  EXPECT_FALSE(panel().active_self()) << "no panel";
  // The mission button opens the panel with the earned star at 0.8 and its reward gone.
  find("/GameController")->get_component<ButtonGame>()->ButtonMission();
  frames(2);
  EXPECT_TRUE(panel().active_self());
  EXPECT_TRUE(find("/Canvas/pn_mission/star_yelow_1")->active_self());
  EXPECT_NEAR(find("/Canvas/pn_mission/star_yelow_1")->transform().local_scale().x, 0.8f, 1e-6);
  EXPECT_FALSE(find("/Canvas/pn_mission/reward_1")->active_self());
  EXPECT_FALSE(find("/Canvas/pn_mission/star_yelow_2")->active_self());
  EXPECT_TRUE(find("/Canvas/pn_mission/reward_2")->active_self());
  EXPECT_EQ(find("/Canvas/pn_mission/txt_mission_1")->get_component<engine::Label>()->text,
            "1 deaths with headshot");
}

// On a level past the tutorials, closing the panel returns to play 0.1 s later; on level 1's first
// visit it points the hand at the bullet button and the game stays paused.
TEST_F(Missions, ClosingThePanelResumesPlayOrTakesTheTutorialOn) {
  struct Case {
    int level;
    bool tutorial_seen;
    bool resumes;
  };
  for (Case c : {Case{3, true, true}, Case{1, false, false}}) {
    SCOPED_TRACE(c.level);
    TearDown();
    SetUp();
    if (c.tutorial_seen) prefs->set_int("tutorial" + std::to_string(c.level), 1);
    start_level(c.level);
    auto* buttons = find("/GameController")->get_component<ButtonGame>();
    buttons->ButtonMission();
    seconds(0.6);
    ASSERT_TRUE(panel().active_self());
    EXPECT_EQ(GameController::mode_gameplay, PAUSE);
    buttons->ButtonMission();
    seconds(0.05);
    EXPECT_EQ(GameController::mode_gameplay, PAUSE);
    seconds(0.1);
    EXPECT_EQ(GameController::mode_gameplay == PLAY, c.resumes);
    seconds(0.5);
    EXPECT_FALSE(panel().active_self());
    if (!c.resumes) {
      ASSERT_TRUE(gc().handItem);
      EXPECT_TRUE(gc().handItem->active_in_hierarchy()) << "the hand points at the bullet button";
      engine::GameObject* bullet = find("/Canvas/pn_black/bullet");
      ASSERT_NE(bullet, nullptr) << "lifted onto the overlay";
      EXPECT_EQ(gc().handItem->parent(), bullet);
      EXPECT_NE(find("/Canvas/gob_button_mission"), nullptr) << "the mission button is back on the screen";
      // Choosing the bullet then puts the button back and starts play.
      auto p = engine::screen_point_of(*bullet);
      ASSERT_TRUE(p);
      input().queue({engine::PointerEvent::Kind::Down, *p});
      frames(1);
      input().queue({engine::PointerEvent::Kind::Up, *p});
      seconds(0.3);
      EXPECT_NE(find("/Canvas/item/bullet"), nullptr);
      EXPECT_EQ(GameController::mode_gameplay, PLAY);
    }
  }
}

// Level 6's missions are both play-kind ("1 deaths with grenades", "2 deaths with headshot"): met in the
// same frame, mission 1's steps run first, the panel opens once, each mission is paid once, and play
// resumes when the panel has gone — the zombie still standing; a loss afterwards takes nothing back.
TEST_F(Missions, BothMissionsInOneFramePayEachOnceAndPlayResumes) {
  use_test_level(std::string(kOneZombie).replace(std::string(kOneZombie).find("Mission_1"), 9, "Mission_6"));
  start_level(99);
  seconds(0.5);
  const int coins = prefs->get_int("coin", 0);
  MissionEntiti::instance->deaths_grenades = 1;
  MissionEntiti::instance->deaths_headshot = 2;
  frames(1);
  std::vector<int> numbers;
  for (auto& e : world->events().events())
    if (e["type"] == "mission") numbers.push_back(e["number"].get<int>());
  EXPECT_EQ(numbers, (std::vector<int>{1, 2})) << "mission 1 first, both in the same frame";
  EXPECT_EQ(times("mission")[0], times("mission")[1]);
  int opened = 0;
  for (auto& l : world->log().lines()) opened += l == "Show complete mission";
  EXPECT_EQ(opened, 1) << "the second call finds the panel already showing";
  EXPECT_EQ(GameController::mode_gameplay, PAUSE);
  seconds(3.7);
  EXPECT_EQ(prefs->get_int("coin", 0) - coins, 200) << "each mission paid once";
  seconds(2.6);
  EXPECT_EQ(GameController::mode_gameplay, PLAY) << "play resumes";
  EXPECT_FALSE(panel().active_self());
  EXPECT_FALSE(find("/Canvas/pn_win")->active_self()) << "the zombie still stands";
  EXPECT_EQ(prefs->get_int("mission_1_99", 0), 1);
  EXPECT_EQ(prefs->get_int("mission_2_99", 0), 1);
  // The attempt is then lost: what was completed stays completed.
  gc().number_bullet_current = gc().number_grenades_current = gc().number_molotov_current =
      gc().number_tesla_current = 0;
  seconds(8.5);
  EXPECT_TRUE(find("/Canvas/pn_lose")->active_self());
  EXPECT_EQ(prefs->get_int("mission_1_99", 0), 1);
  EXPECT_EQ(prefs->get_int("mission_2_99", 0), 1);
}

// Two missions met a frame apart as the last zombie falls: each panel's close lets the held-back win
// through before the win panel is up, and the win is still shown, paid and counted once.
TEST_F(Missions, AWinHeldBackByTwoMissionPanelsIsPaidOnce) {
  use_test_level(std::string(kOneZombie).replace(std::string(kOneZombie).find("Mission_1"), 9, "Mission_6"));
  start_level(99);
  seconds(0.5);
  const int coins = prefs->get_int("coin", 0);
  MissionEntiti::instance->deaths_grenades = 1;
  GameController::numberZombieCurrent = 0;
  frames(1);
  MissionEntiti::instance->deaths_headshot = 2;
  frames(1);
  seconds(12);
  EXPECT_TRUE(find("/Canvas/pn_win")->active_self());
  int wins = 0;
  for (auto& l : world->log().lines()) wins += l == "adfd win";
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(prefs->get_int("coin", 0) - coins, 200 + 300) << "two missions and one win";
}

}  // namespace
