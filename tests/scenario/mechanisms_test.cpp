/*
 * Plays the level's mechanisms in a sandbox room: the switch and its power pole, spike traps, a
 * burning plank, the scale fixes and the on-screen buttons. Most tests lay a floor at kAt, spawn
 * templates around it, let frames or seconds pass, and then judge the outcome by the event log and
 * the state of the objects. The zombie count, the press flag and the mission statistics are
 * reached through statics, so the zombie count is compared with a value taken after the test's own
 * spawns. Kill events and the zombie count are checked separately because they change at different
 * moments.
 */
#include <gtest/gtest.h>

#include "level/game_controller.hpp"
#include "missions/mission_entiti.hpp"
#include "objects/mechanisms.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/screen_point.hpp"
#include "support/sandbox.hpp"
#include "weapons/weapon_bar.hpp"
#include "zombies/zombie_manager.hpp"

using namespace zorbelin;
using engine::Vec2;

namespace {

using Mechanisms = testing_support::Sandbox;

TEST_F(Mechanisms, AShotSwitchPowersThePolesOnceAndTheArcElectrocutesAZombie) {
  start_room();
  floor(kAt.x, kAt.y, 20);
  auto& sw = spawn("level/switch", {kAt.x, kAt.y + 3});
  auto& pole = spawn("level/power_pole", {kAt.x + 4, kAt.y + 1});
  // Held through a Ref because the zombie is destroyed before the end of the test;
  // EXPECT_FALSE(zombie) below can then ask whether it is gone.
  engine::Ref<engine::GameObject> zombie(spawn("zombies/zombie_1", {kAt.x + 5, kAt.y + 0.85f}));
  frames(20);
  EXPECT_FALSE(pole.child(0)->active_self());
  // The second shot checks the latch: with two hits on the switch, the log must still hold one
  // "switch" event.
  for (int shot = 0; shot < 2; ++shot) {
    fire_bullet({kAt.x - 2, kAt.y + 3}, {1, 0});
    seconds(0.5);
  }
  EXPECT_EQ(sw.get_component<engine::SpriteRenderer>()->sprite.name(), "switch2");
  EXPECT_EQ(count_events("switch"), 1) << "a thrown switch stays thrown";
  EXPECT_TRUE(pole.child(0)->active_self()) << "the arc is live";
  EXPECT_EQ(count_events("kill", "cause", "electricity"), 1);
  seconds(2.2);
  EXPECT_FALSE(zombie);
  EXPECT_EQ(MissionEntiti::instance->deaths_electricity, 1);
}

TEST_F(Mechanisms, TwoZombiesFallingIntoOneSpikeTrapEachPayAndBothAreCountedOut) {
  start_room();
  floor(kAt.x, kAt.y, 20);
  spawn("level/spike_trap", {kAt.x, kAt.y + 0.3f});
  engine::Ref<engine::GameObject> a(spawn("zombies/zombie_1", {kAt.x - 0.5f, kAt.y + 3}));
  engine::Ref<engine::GameObject> b(spawn("zombies/zombie_1", {kAt.x + 0.5f, kAt.y + 4}));
  // Taken after both spawns, so the expected value below is this number less the two that fall.
  const int before = GameController::numberZombieCurrent;
  // One second is enough for the kills to be logged, yet isDie is still false. The count and the
  // tags are checked only two seconds later, while both objects still exist and can be read.
  seconds(1);
  EXPECT_EQ(count_events("kill", "cause", "spikes"), 2) << "each pays its own label";
  EXPECT_EQ(named("explosion_blood").size(), 2u);
  EXPECT_FALSE(a->get_component<ZombieManager>()->isDie) << "the trap marks nobody dead";
  seconds(2);
  EXPECT_EQ(GameController::numberZombieCurrent, before - 2);
  EXPECT_EQ(a->tag(), "Untagged");
  EXPECT_EQ(b->tag(), "Untagged");
  auto& me = *MissionEntiti::instance;
  EXPECT_EQ(me.deaths_headshot + me.deaths_fire + me.deaths_grenades + me.deaths_tesla +
                me.deaths_electricity + me.deaths_acid,
            0)
      << "spikes count in no mission statistic";
  // About 5.5 seconds after the spawn both bodies must be gone; at 3 seconds their tags were still
  // readable.
  seconds(2.5);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
}

// A zombie that lands across two traps side by side is one zombie: counted out once, or the level is
// won with another still standing.
TEST_F(Mechanisms, AZombieAcrossTwoSpikeTrapsIsCountedOutOnce) {
  start_room();
  floor(kAt.x, kAt.y, 20);
  spawn("level/spike_trap", {kAt.x - 0.6f, kAt.y + 0.3f});
  spawn("level/spike_trap", {kAt.x + 0.6f, kAt.y + 0.3f});
  engine::Ref<engine::GameObject> z(spawn("zombies/zombie_1", {kAt.x, kAt.y + 3}));
  const int before = GameController::numberZombieCurrent;
  seconds(1);
  // An ASSERT, because the count below proves something only if both traps took the zombie: two
  // kill events, but one off the count.
  ASSERT_EQ(count_events("kill", "cause", "spikes"), 2) << "both traps took it";
  seconds(2);
  EXPECT_EQ(z->tag(), "Untagged");
  EXPECT_EQ(GameController::numberZombieCurrent, before - 1);
}

TEST_F(Mechanisms, AZombieOnABurningPlankFallsOntoTheSpikesBelow) {
  start_room();
  floor(kAt.x, kAt.y, 20);
  spawn("level/spike_trap", {kAt.x, kAt.y + 0.3f});
  spawn("level/wall", {kAt.x - 1.6f, kAt.y + 0.75f}, {0.6f, 1.5f, 1});
  spawn("level/wall", {kAt.x + 1.6f, kAt.y + 0.75f}, {0.6f, 1.5f, 1});
  spawn("level/plank", {kAt.x, kAt.y + 1.65f});
  engine::Ref<engine::GameObject> z(spawn("zombies/zombie_1", {kAt.x + 0.9f, kAt.y + 2.65f}));
  seconds(1);
  EXPECT_EQ(count_events("kill"), 0) << "standing on the plank";
  // The fire starts on the left half of the plank, 1.8 units to the side of the zombie, so that
  // the plank burns but the fire itself kills nobody. The check for no kills one second later
  // depends on that distance.
  spawn(ItemManager::instance->explosion_fire, {kAt.x - 0.9f, kAt.y + 2.2f});
  seconds(1);
  EXPECT_EQ(count_events("burn"), 1);
  EXPECT_EQ(count_events("kill"), 0);
  seconds(2.5);
  EXPECT_EQ(count_events("kill", "cause", "spikes"), 1) << "the plank burnt away under it";
}

// The parent is stretched to 2 by 0.5. ParentBox sets x to 0.5 / 2 = 0.25, which gives a world
// size of 0.5 by 0.5, so the box stays square. The switch takes 1 / 2 = 0.5 and 1 / 0.5 = 2, which
// gives 1 by 1 in the world, and its z becomes 0.
TEST_F(Mechanisms, ScaleFixesKeepAShapeUnderAStretchedParent) {
  start_room();
  auto& parent = world->create("stretched");
  parent.transform().set_local_scale({2, 0.5f, 1});
  auto& box = world->create("box", &parent);
  box.transform().set_local_scale({1, 1, 1});
  box.add_component<ParentBox>();
  auto& sw = spawn("level/switch", kAt);
  sw.set_parent(&parent, false);
  sw.transform().set_local_scale({1, 1, 1});
  frames(1);
  EXPECT_EQ(box.transform().local_scale(), (engine::Vec3{0.25f, 1, 1})) << "x follows the parent's y scale";
  EXPECT_EQ(sw.transform().local_scale(), (engine::Vec3{0.5f, 2, 0})) << "the switch divides out its parent";
}

// Every on-screen button of the level: pressed, it grows and holds the press flag; released, it
// shrinks back, and the release that belongs to the tap never reaches the level as a shot.
TEST_F(Mechanisms, ATapOnALevelButtonHoldsThePressFlagAndFiresNothing) {
  for (const char* path : {"/Canvas/img_sound", "/Canvas/img_mussic", "/Canvas/gob_button_mission",
                           "/Canvas/btn_upgrade", "/Canvas/item/bullet", "/Canvas/item/grenade"}) {
    SCOPED_TRACE(path);
    // Builds the fixture anew for each button, since the checks count "fire" events from zero and
    // an open panel or a weapon in hand would carry over to the next path.
    TearDown();
    SetUp();
    start_room();
    engine::GameObject* button = find(path);
    ASSERT_NE(button, nullptr);
    auto p = engine::screen_point_of(*button);
    ASSERT_TRUE(p);
    // The button's scale less what the weapon bar adds to the weapon in hand (a tap on a weapon
    // button takes it in hand).
    auto own_scale = [&] {
      float grown = 1;
      if (auto* bar = find("/Canvas/item")->get_component<zorbelin::WeaponBar>())
        for (std::size_t i = 0; i < bar->buttons.size(); ++i)
          if (bar->buttons[i].get() == button) grown = bar->grown(i);
      // Takes off only what exceeds 1, so a button the bar has not grown keeps its plain scale.
      return button->transform().local_scale().x - (grown - 1);
    };
    const float scale = own_scale();
    input().queue({engine::PointerEvent::Kind::Down, *p});
    frames(1);
    EXPECT_TRUE(GameController::isPressButton);
    EXPECT_NEAR(own_scale(), scale + 0.2f, 1e-5);
    input().queue({engine::PointerEvent::Kind::Up, *p});
    frames(3);
    EXPECT_EQ(count_events("fire"), 0) << "the tap fired a shot";
    EXPECT_FALSE(GameController::isPressButton);
    EXPECT_NEAR(own_scale(), scale, 1e-5) << "the scale comes back";
    // The mission and shop buttons open panels that pause play; they are closed again first.
    const std::string opened = std::string(path) == "/Canvas/gob_button_mission" ? "/Canvas/pn_mission"
                               : std::string(path) == "/Canvas/btn_upgrade"      ? "/Canvas/pn_shop"
                                                                                 : "";
    if (!opened.empty()) {
      engine::GameObject* panel = find(opened);
      EXPECT_TRUE(panel->active_self());
      // The mission button closes its own panel when tapped again, while the shop has a separate
      // exit button.
      engine::GameObject* closer =
          opened == "/Canvas/pn_shop" ? find("/Canvas/pn_shop/btn_exit_shop") : button;
      auto q = engine::screen_point_of(*closer);
      ASSERT_TRUE(q);
      input().queue({engine::PointerEvent::Kind::Down, *q});
      frames(1);
      input().queue({engine::PointerEvent::Kind::Up, *q});
      seconds(0.7);
      EXPECT_FALSE(panel->active_self());
      EXPECT_EQ(count_events("fire"), 0);
    }
    // Shows that the zero counts above came from the tap and not from a level that cannot fire:
    // once the button is released and its panel closed, an ordinary shot goes through.
    shoot({2, 0});
    EXPECT_EQ(count_events("fire"), 1) << "the next drag and release fires";
  }
}

}  // namespace
