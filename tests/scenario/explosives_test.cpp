/*
 * Plays out grenades, explosive crates, a remote charge and water in a sandbox room and reads the
 * outcome from two places: the events the world has recorded, and Ref handles, which turn false
 * once their object is destroyed. A test builds a room, places or throws its objects, lets
 * simulated time run and then checks. Event counts add up over a test, so a later check includes
 * the earlier blasts.
 */
#include <gtest/gtest.h>

#include "level/game_controller.hpp"
#include "level/player.hpp"
#include "objects/bom_remote.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "support/sandbox.hpp"
#include "weapons/item_manager.hpp"

using namespace zorbelin;
using engine::Vec2;

namespace {

using Explosives = testing_support::Sandbox;

TEST_F(Explosives, AGrenadeBouncingOffCratesAndZombiesGoesOffOnlyWhenItsFuseEnds) {
  start_room();
  floor(kAt.x, kAt.y);
  spawn("level/iron_box", {kAt.x - 1.5f, kAt.y + 0.5f});
  engine::Ref<engine::GameObject> tnt(spawn("level/tnt", {kAt.x, kAt.y + 0.5f}));
  spawn("zombies/zombie_1", {kAt.x + 1.5f, kAt.y + 0.85f});
  // Dropped onto the crate with a push sideways: it rattles between the box, the crate and the zombie.
  throw_item(ItemManager::instance->it_boom, {kAt.x - 0.2f, kAt.y + 2.5f}, {3, 0});
  // Together with the 0.2 s below this brackets the fuse: nothing at 2.9 s, both blasts by 3.1 s.
  seconds(2.9);
  EXPECT_TRUE(event_values("explosion", "source").empty());
  EXPECT_TRUE(tnt) << "a grenade touching a crate does not set it off";
  seconds(0.2);
  EXPECT_EQ(event_values("explosion", "source"), (std::vector<std::string>{"grenade", "tnt"}))
      << "the fuse, then the crate in its blast";
  EXPECT_EQ(count_events("sound", "name", "BoomExplosion"), 1);
}

TEST_F(Explosives, ACrateFallingIntoAKillZoneIsGoneWithoutABlast) {
  start_room();
  tagged_box("DestroyTrigger", {kAt.x, kAt.y - 2}, {6, 1}, true);
  engine::Ref<engine::GameObject> crate(spawn("level/tnt", kAt));
  seconds(1.5);
  EXPECT_FALSE(crate);
  EXPECT_EQ(count_events("explosion"), 0);
}

struct ArrowCase {
  const char* name;
  bool still_selected;
};

TEST_F(Explosives, OnlyTheLastGrenadeInFlightBringsTheArrowBackWhileGrenadesAreInHand) {
  for (ArrowCase c : {ArrowCase{"grenade kept", true}, ArrowCase{"bullet chosen", false}}) {
    SCOPED_TRACE(c.name);
    // The counts below are absolute and the first case leaves two explosions behind, so the second
    // case needs a world of its own.
    TearDown();
    SetUp();
    start_room();
    ItemManager::instance->SelectItem(BOOM);
    // While this flag is set the next release counts as the end of a button click and fires
    // nothing, so it is cleared to let the throw below go through.
    GameController::isPressButton = false;
    engine::GameObject* arrow = Player::instance->arrow.get();
    ASSERT_TRUE(arrow->active_self());
    shoot({-3, 3});
    seconds(0.5);
    shoot({-3, 3});
    EXPECT_FALSE(arrow->active_self()) << "hidden while throwing";
    if (!c.still_selected) {
      ItemManager::instance->SelectItem(BULLET);
      GameController::isPressButton = false;
    }
    // 0.5 + 2.45 s after the first throw, plus what the second shoot takes, only the first fuse
    // has run out; the second grenade is 0.5 s younger and needs the 0.55 s wait further down.
    seconds(2.45);
    ASSERT_EQ(count_events("explosion"), 1);
    EXPECT_FALSE(arrow->active_self()) << "the first blast leaves it: another grenade is still flying";
    seconds(0.55);
    ASSERT_EQ(count_events("explosion"), 2);
    EXPECT_EQ(arrow->active_self(), c.still_selected);
  }
}

TEST_F(Explosives, ABulletIntoACrateSetsOffTheCrateInItsBlastButNotOneFarAway) {
  start_room();
  floor(kAt.x, kAt.y, 20);
  engine::Ref<engine::GameObject> a(spawn("level/tnt", {kAt.x, kAt.y + 0.5f}));
  engine::Ref<engine::GameObject> b(spawn("level/tnt", {kAt.x + 1.3f, kAt.y + 0.5f}));
  // The neighbour stands 1.3 units off and is caught; this one, at 6 units, marks the outside of
  // the blast.
  engine::Ref<engine::GameObject> far(spawn("level/tnt", {kAt.x + 6, kAt.y + 0.5f}));
  frames(10);
  fire_bullet({kAt.x - 3, kAt.y + 0.5f}, {1, 0});
  seconds(1);
  EXPECT_EQ(event_values("explosion", "source"), (std::vector<std::string>{"tnt", "tnt"}));
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(far) << "a blast is a local event";
  EXPECT_EQ(count_events("sound", "name", "TNTExplosion"), 2);
}

TEST_F(Explosives, AChainOfCratesGoesOffCrateByCrate) {
  start_room();
  floor(kAt.x, kAt.y, 20);
  for (int i = 0; i < 3; ++i) spawn("level/tnt", {kAt.x + 1.3f * static_cast<float>(i), kAt.y + 0.5f});
  frames(10);
  fire_bullet({kAt.x - 3, kAt.y + 0.5f}, {1, 0});
  seconds(1.5);
  // Events are read in the order they were recorded, so strictly rising times also rule out two
  // crates going off in the same step.
  std::vector<double> at;
  for (auto& e : world->events().events())
    if (e["type"] == "explosion") at.push_back(e["t"].get<double>());
  ASSERT_EQ(at.size(), 3u);
  EXPECT_GT(at[1], at[0]) << "the blast spreads: the next crate goes a moment later";
  EXPECT_GT(at[2], at[1]);
  EXPECT_LT(at[2] - at[0], 0.5) << "but the whole chain within half a second";
}

TEST_F(Explosives, ARemoteChargeDemolishesItsTargetOnceAndLetsTheBulletFlyOn) {
  start_room();
  engine::Ref<engine::GameObject> target(spawn("level/bricks", {kAt.x + 4, kAt.y + 3}));
  auto& charge = spawn("level/remote_charge", {kAt.x, kAt.y});
  frames(1);
  auto first = fire_bullet({kAt.x - 2, kAt.y}, {1, 0});
  seconds(0.5);
  EXPECT_FALSE(target) << "demolished";
  EXPECT_EQ(event_values("remote", "name"), (std::vector<std::string>{"Bricks"}));
  EXPECT_EQ(named("eff_destroy_brick").size(), 1u);
  EXPECT_TRUE(charge.get_component<BomRemote>()->isExploze);
  EXPECT_TRUE(first) << "the bullet passed through the charge";
  EXPECT_GT(first->transform().position().x, kAt.x + 2);
  fire_bullet({kAt.x - 2, kAt.y}, {1, 0});
  seconds(0.5);
  EXPECT_EQ(count_events("sound", "name", "BoomExplosion"), 1) << "a fired charge stays silent";
  EXPECT_EQ(count_events("remote"), 1);
}

TEST_F(Explosives, AGrenadeEnteringWaterTwiceKeepsANinthOfItsSpeed) {
  start_room();
  tagged_box("Water", {kAt.x + 2, kAt.y}, {0.5f, 3}, true);
  tagged_box("Water", {kAt.x + 4, kAt.y}, {0.5f, 3}, true);
  auto g = throw_item(ItemManager::instance->it_boom, {kAt.x, kAt.y}, {18, 0});
  auto* body = g->get_component<engine::Rigidbody2D>();
  // Without gravity the flight stays level and only the water changes the speed: 18 / 3 = 6 after
  // the first box, 6 / 3 = 2 after the second. The 1.2 s wait ends well before the fuse does, so
  // the grenade still exists.
  body->set_gravity_scale(0);
  seconds(1.2);
  ASSERT_TRUE(g);
  EXPECT_NEAR(body->velocity().x, 2.0f, 0.05f);
  EXPECT_EQ(log_lines("asdfkjhafkh"), 2);
}

}  // namespace
