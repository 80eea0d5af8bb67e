// "Show me": the level's own win solution played as a demonstration, and the store left exactly as it
// was, whichever way the demonstration ends.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "level/game_controller.hpp"
#include "level/show_me.hpp"
#include "menus/home_controller.hpp"
#include "platform/services/services.hpp"
#include "support/level_fixture.hpp"

using namespace zorbelin;

namespace {

std::string bytes_of(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ShowMeTest : testing_support::LevelFixture {
  void SetUp() override {
    LevelFixture::SetUp();
    HomeController::hidePnLevel = false;
    engine::Services::reset();
  }
  void TearDown() override {
    ShowMe::demonstrating = false;
    LevelFixture::TearDown();
  }
  bool shown(const std::string& path) {
    engine::GameObject* o = find(path);
    return o && o->active_in_hierarchy();
  }
  // The store's file, its write-ahead log and its log of writes, byte for byte.
  std::string store_bytes() {
    const std::string path = prefs->path().string();
    return bytes_of(path) + "|" + bytes_of(path + "-wal") + "|" + bytes_of(path + "-writes");
  }
  // Level 2 paused by its pause button, with some progress of the player's own in the store.
  void pause_level_2() {
    prefs->set_int("tutorial2", 1);
    prefs->set_int("coin", 50);
    prefs->set_int("Level Patrons", 3);
    prefs->flush();
    start_level(2);
    tap("/Canvas/btn_pause");
    ASSERT_TRUE(shown("/Canvas/pn_pause"));
    ASSERT_TRUE(shown("/Canvas/pn_pause/btn_showme"));
  }
  // Frames until the demonstration says it has finished, at most `limit` seconds of them.
  bool run_demo(double limit) {
    for (int i = 0; i < limit * 60 && count_events("demo") == 0; ++i) frames(1);
    return count_events("demo") > 0;
  }
};

TEST_F(ShowMeTest, TheDemonstrationWinsOnASandboxAndTheFreshAttemptFindsTheStoreAsItWas) {
  pause_level_2();
  prefs->flush();  // whatever the level wrote as it started is in the file
  const std::string before = store_bytes();
  const auto entries = prefs->entries();
  tap("/Canvas/pn_pause/btn_showme");
  frames(1);
  ASSERT_TRUE(ShowMe::demonstrating);
  EXPECT_TRUE(shown("/Canvas/pn_demo"));
  EXPECT_FALSE(shown("/Canvas/btn_pause")) << "nothing interrupts the demonstration";
  EXPECT_FALSE(shown("/Canvas/pn_pause"));
  // A fresh store's standard counts, not the player's upgrades: the solution plays as it is proven.
  EXPECT_EQ(gc().number_bullet_current, 4);

  ASSERT_TRUE(run_demo(20));
  EXPECT_EQ(count_events("demo", "finished", "win"), 1);
  EXPECT_GE(count_events("kill"), 2);
  EXPECT_FALSE(shown("/Canvas/pn_win")) << "a demonstration's win is not a win of the player's";
  EXPECT_FALSE(shown("/Canvas/pn_lose"));
  EXPECT_GT(prefs->get_int("coin", 0), 0) << "the kills paid into the sandbox";
  prefs->flush();
  EXPECT_EQ(store_bytes(), before);

  tap("/Canvas/pn_demo/btn_your_turn");
  frames(1);
  EXPECT_FALSE(ShowMe::demonstrating);
  EXPECT_FALSE(prefs->sandboxed());
  EXPECT_FALSE(shown("/Canvas/pn_demo"));
  EXPECT_TRUE(shown("/Canvas/btn_pause"));
  EXPECT_EQ(prefs->entries(), entries);
  EXPECT_EQ(gc().number_bullet_current, 7) << "the fresh attempt is the player's own, upgrades and all";
  prefs->flush();
  EXPECT_EQ(store_bytes(), before);
}

TEST_F(ShowMeTest, ThePlayersOwnPressesReachOnlyTheDemonstrationsPanel) {
  pause_level_2();
  tap("/Canvas/pn_pause/btn_showme");
  frames(1);
  ASSERT_TRUE(ShowMe::demonstrating);
  // Before the solution's grenade, and while the hand aims it: drags on the playfield and a tap where
  // the bullet button sits (hidden) would each fire a shot of the player's own.
  for (double at : {0.2, 0.9}) {
    while (engine::World::current()->clock().scene_time() < at) frames(1);
    shoot({1.0f, -1.0f});
    shoot({-3.0f, 2.0f});
  }
  ASSERT_TRUE(run_demo(20));
  EXPECT_EQ(count_events("fire"), 1) << "only the solution's grenade";
  EXPECT_EQ(count_events("demo", "finished", "win"), 1) << "the solution played as it is proven";
  tap("/Canvas/pn_demo/btn_your_turn");
  frames(1);
  EXPECT_FALSE(ShowMe::demonstrating) << "the panel's own button takes the player's tap";
  // The gate goes with the demonstration: the fresh attempt fires again.
  tap("/Canvas/item/bullet");
  shoot({1.0f, -1.0f});
  EXPECT_EQ(count_events("fire"), 2);
}

TEST_F(ShowMeTest, TheBackKeyEndsTheDemonstrationWithAFreshAttempt) {
  pause_level_2();
  const auto entries = prefs->entries();
  tap("/Canvas/pn_pause/btn_showme");
  seconds(2);  // the grenade is on its way
  ASSERT_TRUE(ShowMe::demonstrating);
  input().queue_key("back");
  frames(2);
  EXPECT_FALSE(ShowMe::demonstrating);
  EXPECT_FALSE(prefs->sandboxed());
  EXPECT_EQ(prefs->entries(), entries);
  EXPECT_EQ(engine::World::current()->clock().time_scale(), 1.0f) << "nothing stays frozen";
}

TEST_F(ShowMeTest, TheLosePanelOffersItAndALevelWithoutASolutionHasNoButton) {
  prefs->set_int("tutorial2", 1);
  start_level(2);
  EXPECT_TRUE(find("/Canvas/pn_lose/btn_showme")->active_self());
  EXPECT_TRUE(find("/Canvas/pn_pause/btn_showme")->active_self());
  start_room();  // level 99 ships no solution
  EXPECT_FALSE(find("/Canvas/pn_lose/btn_showme")->active_self());
  EXPECT_FALSE(find("/Canvas/pn_pause/btn_showme")->active_self());
}

}  // namespace
