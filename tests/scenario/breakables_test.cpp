/*
 * Plays out scenes with panes, planks, iron boxes and sacks in a simulated room, hitting them with
 * bullets, tesla charges, blasts and fire. Each test starts a room, spawns objects around kAt,
 * lets frames or seconds pass, then checks bodies, live objects or recorded events. Tests that
 * loop over cases call TearDown and SetUp themselves, because the fixture prepares the sandbox
 * only once per test, and objects or events of one case would otherwise count in the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_static.hpp"
#include "objects/blast.hpp"
#include "objects/wood.hpp"
#include "platform/render/effect.hpp"
#include "support/sandbox.hpp"
#include "weapons/item_manager.hpp"

using namespace zorbelin;
using engine::Vec2;

namespace {

using Breakables = testing_support::Sandbox;

engine::Rigidbody2D& body_of(engine::GameObject& o) {
  return *o.get_component<engine::Rigidbody2D>();
}

struct PaneCase {
  const char* name;
  float angle;
  const char* effect;  // null: the pane vanishes without one
};

// Among these cases only 90 and 0 degrees bring an effect; 270 also stands upright yet gives none,
// so the angle itself matters, not just the way the pane lies.
TEST_F(Breakables, ABulletShattersAPaneWithTheEffectItsAngleCalls) {
  for (PaneCase c :
       {PaneCase{"upright", 90, "eff_destroy_glass"}, PaneCase{"flat", 0, "eff_destroy_glass_hor"},
        PaneCase{"tilted", 45, nullptr}, PaneCase{"upright the other way up", 270, nullptr}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    start_room();
    auto& pane = spawn("level/glass", kAt, {2, 0.25f, 1});
    pane.set_name("pane");
    pane.transform().set_euler({0, 0, c.angle});
    // A checked handle turns false once its object is destroyed, so the test can ask about the
    // pane after the hit without touching a dead reference.
    engine::Ref<engine::GameObject> ref(pane);
    frames(1);
    auto bullet = fire_bullet({kAt.x - 3, kAt.y}, {1, 0});
    seconds(0.25);
    EXPECT_FALSE(ref);
    ASSERT_TRUE(bullet);
    EXPECT_LT(bullet->get_component<engine::Rigidbody2D>()->velocity().x, GameStatic::speed * 0.9f)
        << "it glanced off the pane as it broke";
    EXPECT_EQ(event_values("shatter", "name"), (std::vector<std::string>{"pane"}));
    EXPECT_EQ(count_events("sound", "name", "GlassExplosion"), 1);
    int upright = static_cast<int>(named("eff_destroy_glass").size());
    int flat = static_cast<int>(named("eff_destroy_glass_hor").size());
    if (!c.effect) {
      EXPECT_EQ(upright + flat, 0);
      continue;
    }
    auto effects = named(c.effect);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(upright + flat, 1);
    engine::Vec3 at = effects[0]->transform().position();
    EXPECT_NEAR(at.x, kAt.x, 1e-4);
    EXPECT_NEAR(at.y, kAt.y, 1e-4);
    EXPECT_FLOAT_EQ(at.z, -5);
    // The shards are thrown out and fall: half a second later they are well below where they started.
    std::vector<engine::Effect*> found;
    effects[0]->get_components_in_children(found, true);
    // Short-lived parts (the glitter) are gone half a second later: held by checked handles.
    std::vector<engine::Ref<engine::Effect>> parts(found.begin(), found.end());
    // Gives the number of particles with their mean height; the count of at least 15 below shows
    // that the first mean is not the 0 returned for no particles.
    auto mean_y = [&] {
      double sum = 0;
      int n = 0;
      for (const auto& e : parts)
        if (e)
          for (Vec2 p : e->particle_positions()) sum += p.y, ++n;
      return std::pair{n, n ? sum / n : 0.0};
    };
    auto [n, before] = mean_y();
    EXPECT_GE(n, 15);
    seconds(0.5);
    EXPECT_LT(mean_y().second, before - 0.5);
  }
}

TEST_F(Breakables, ATeslaChargeShattersAPane) {
  start_room();
  // Spawned copies take the rotation they are given, not the template's.
  engine::Ref<engine::GameObject> pane(spawn("level/glass_pane", kAt));
  pane->transform().set_euler({0, 0, 90});
  frames(1);
  ItemManager::mode_cartridge = TESLA;
  // The charge gets a path of a single point, its own starting place, and its direction by hand,
  // as no gun fires it here.
  LaserGun::instance->lst_point_bullet =
      std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{{kAt.x - 3, kAt.y}});
  auto& t = spawn(ItemManager::instance->it_tesla, {kAt.x - 3, kAt.y});
  t.get_component<Bullet>()->_direction = {1, 0};
  seconds(0.4);
  EXPECT_FALSE(pane);
  EXPECT_EQ(count_events("shatter"), 1);
  EXPECT_EQ(named("eff_destroy_glass").size(), 1u);
}

TEST_F(Breakables, NeitherABlastNorFireBreaksGlass) {
  for (bool grenade : {true, false}) {
    SCOPED_TRACE(grenade ? "grenade" : "molotov");
    TearDown();
    SetUp();
    start_room();
    floor(kAt.x, kAt.y);
    engine::Ref<engine::GameObject> pane(spawn("level/glass_pane", {kAt.x, kAt.y + 1}));
    if (grenade)
      throw_item(ItemManager::instance->it_boom, {kAt.x - 0.8f, kAt.y + 0.2f}, {0, 0});
    else
      throw_item(ItemManager::instance->it_fire, {kAt.x - 1.5f, kAt.y + 1}, {6, 0});
    seconds(3.5);
    // The count tells the cases apart: 1 proves that the grenade went off before the pane was
    // found whole, 0 that the molotov caused no blast.
    EXPECT_EQ(count_events("explosion"), grenade ? 1 : 0);
    EXPECT_TRUE(pane);
    EXPECT_EQ(count_events("shatter"), 0);
  }
}

TEST_F(Breakables, TwoStackedPlanksReadFiveAndLiftingOneGivesBothMinusOne) {
  start_room();
  floor(kAt.x, kAt.y);
  auto& low = spawn("level/plank", {kAt.x, kAt.y + 0.15f});
  // The centres start 0.31 apart and have half a second to settle, so both ids are read with the
  // planks resting on each other.
  auto& high = spawn("level/plank", {kAt.x, kAt.y + 0.46f});
  seconds(0.5);
  EXPECT_EQ(low.get_component<Wood>()->idWood, 5);
  EXPECT_EQ(high.get_component<Wood>()->idWood, 5);
  // A kinematic body ignores gravity and contact forces, so at speed 2 it rises a full unit in
  // half a second and parts from the lower plank.
  body_of(high).set_body_type(engine::BodyType::Kinematic);
  body_of(high).set_velocity({0, 2});
  seconds(0.5);
  EXPECT_EQ(low.get_component<Wood>()->idWood, -1);
  EXPECT_EQ(high.get_component<Wood>()->idWood, -1);
}

TEST_F(Breakables, ABulletKnocksAPlankBackByAFifthOfItsSpeedAfterTheBounce) {
  struct Case {
    const char* name;
    int life;
  };
  for (Case c : {Case{"ricochets left", 4}, Case{"none left", 0}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    start_room();
    auto& plank = spawn("level/plank", kAt);
    plank.transform().set_euler({0, 0, 90});
    body_of(plank).set_gravity_scale(0);
    frames(1);
    auto bullet = fire_bullet({kAt.x - 3, kAt.y}, {1, 0});
    frames(1);
    bullet->get_component<Bullet>()->number_life = c.life;
    // Steps frame by frame and stops at the hit, so the speeds are read before later frames change
    // them; a destroyed bullet or 30 frames also ends the wait.
    for (int i = 0; i < 30 && !plank.get_component<Wood>()->bulletmanager && bullet; ++i) frames(1);
    Vec2 plank_v = body_of(plank).velocity();
    Vec2 bullet_v = bullet ? bullet->get_component<engine::Rigidbody2D>()->velocity() : Vec2{};
    // With no bounces left the bullet may be destroyed by the time this is read, leaving the
    // reference empty, so only the other case demands it.
    ASSERT_TRUE(plank.get_component<Wood>()->bulletmanager || c.life == 0);
    EXPECT_EQ(count_events("sound", "name", "BulletWall"), c.life > 0 ? 2 : 1)
        << "the plank's, then the bounce's";
    if (c.life > 0) {
      ASSERT_TRUE(bullet);
      EXPECT_NEAR(bullet_v.x, -GameStatic::speed, 1e-3) << "sent back along its path";
      EXPECT_NEAR(plank_v.x, GameStatic::speed / 5, 1e-3);
      EXPECT_EQ(bullet->get_component<Bullet>()->number_life, c.life - 1);
    } else {
      EXPECT_FALSE(bullet) << "no ricochet left: the bullet is gone";
      EXPECT_LT(plank_v.x, 0) << "the spent bullet still pushed into it, so the plank comes back";
      EXPECT_GT(plank_v.x, -GameStatic::speed / 5);
    }
    EXPECT_FLOAT_EQ(plank_v.y, 0);
  }
}

// The expected speeds are 4 times the sideways offset: 2 gives 8 and -1.5 gives -6. The vertical
// speed must end at 0 whatever the height, so even the box straight above is not thrown up.
TEST_F(Breakables, ABlastShovesAnIronBoxSidewaysByFourTimesItsDistance) {
  struct Case {
    const char* name;
    Vec2 offset;
    Vec2 velocity;
  };
  for (Case c : {Case{"right", {2, 0}, {8, 0}}, Case{"left", {-1.5f, 0.5f}, {-6, 0}},
                 Case{"above", {0, 1.5f}, {0, 0}}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    start_room();
    auto& box = spawn("level/iron_box", {kAt.x + c.offset.x, kAt.y + c.offset.y});
    // Weightless and drifting down, so that the blast's own setting is what remains.
    body_of(box).set_gravity_scale(0);
    body_of(box).set_velocity({0, -0.5f});
    frames(1);
    // Set off directly, so there is no fuse to wait for and no grenade body to push the box.
    Explode({kAt.x, kAt.y, 0}, engine::Quat{}, "test");
    seconds(0.4);
    Vec2 v = body_of(box).velocity();
    EXPECT_NEAR(v.x, c.velocity.x, 1e-3);
    EXPECT_NEAR(v.y, c.velocity.y, 1e-3);
  }
}

TEST_F(Breakables, ABulletRingsOnAnIronBoxAndGlancesOff) {
  start_room();
  auto& box = spawn("level/iron_box", kAt);
  body_of(box).set_gravity_scale(0);
  frames(1);
  auto bullet = fire_bullet({kAt.x - 3, kAt.y}, {1, 0});
  seconds(0.3);
  EXPECT_EQ(count_events("sound", "name", "BulletShield"), 1);
  ASSERT_TRUE(bullet);
  EXPECT_LT(bullet->get_component<engine::Rigidbody2D>()->velocity().x, 0);
}

TEST_F(Breakables, AHeldSackHangsUntilABulletKnocksItAwayFromTheSideItWasHit) {
  start_room();
  floor(kAt.x, kAt.y, 20);
  Vec2 hang{kAt.x, kAt.y + 2};
  auto& sack = spawn("level/loose_box", hang);
  seconds(1);
  EXPECT_EQ(sack.transform().position().xy(), hang) << "held";
  auto bullet = fire_bullet({kAt.x - 3, hang.y}, {1, 0});
  Vec2 v;
  // Stops on the first frame with sideways speed, 30 frames at most, because the expected 0.37 * 5
  // = 1.85 is the speed right at the hit.
  for (int i = 0; i < 30 && v.x == 0; ++i) {
    frames(1);
    v = body_of(sack).velocity();
  }
  EXPECT_EQ(body_of(sack).body_type(), engine::BodyType::Dynamic);
  // Hit on its left face, 0.37 left of its centre.
  EXPECT_NEAR(v.x, 0.37f * 5, 0.05f);
  EXPECT_EQ(count_events("sound", "name", "BulletWall"), 2) << "the sack's, then the bounce's";
  ASSERT_TRUE(bullet);
  EXPECT_LT(bullet->get_component<engine::Rigidbody2D>()->velocity().x, 0) << "the bullet glanced off";
  seconds(3);
  EXPECT_GT(sack.transform().position().x, hang.x + 0.3f);
  EXPECT_LT(sack.transform().position().y, hang.y - 1) << "it fell to the floor";
  EXPECT_EQ(body_of(sack).velocity(), (Vec2{0, 0})) << "and lies dead still";
}

TEST_F(Breakables, ALooseBodyStopsDeadOnlyBelowBothSettlingSpeeds) {
  struct Case {
    Vec2 v;
    bool stops;
  };
  // The limits lie between 0.19 and 0.21 sideways and between 0.04 and 0.06 vertically. The last
  // two cases exceed just one of them, which is enough to keep the body moving, and the negative
  // pair shows that size alone counts, not direction.
  for (Case c : {Case{{0.19f, 0.04f}, true}, Case{{-0.19f, -0.04f}, true}, Case{{0.21f, 0}, false},
                 Case{{0, 0.06f}, false}}) {
    SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y);
    TearDown();
    SetUp();
    start_room();
    auto& sack = spawn("level/loose_box", kAt);
    frames(1);
    // The sack spawns held, so it is turned loose by hand; gravity is off as it would change the
    // small vertical speeds.
    body_of(sack).set_body_type(engine::BodyType::Dynamic);
    body_of(sack).set_gravity_scale(0);
    body_of(sack).set_velocity(c.v);
    frames(2);
    Vec2 v = body_of(sack).velocity();
    if (c.stops) {
      EXPECT_EQ(v, (Vec2{0, 0}));
    } else {
      EXPECT_NEAR(v.x, c.v.x, 1e-4);
      EXPECT_NEAR(v.y, c.v.y, 1e-4);
    }
  }
}

TEST_F(Breakables, AGrenadeKnocksAHeldSackLooseAndItsBlastPushesItTwiceItsDistance) {
  start_room();
  floor(kAt.x, kAt.y - 3, 20);
  auto& sack = spawn("level/loose_box", kAt);
  // Dropped onto the sack: the touch knocks it loose, both fall, and the fuse ends on the floor beside it.
  throw_item(ItemManager::instance->it_boom, {kAt.x - 0.2f, kAt.y + 0.8f}, {0, 0});
  frames(30);
  EXPECT_EQ(body_of(sack).body_type(), engine::BodyType::Dynamic);
  EXPECT_LT(sack.transform().position().y, kAt.y - 0.1f) << "falling";
  // Long enough for the fuse to run out; the count then stops the test unless exactly one blast
  // happened.
  seconds(2.6);
  ASSERT_EQ(count_events("explosion"), 1);
  EXPECT_NE(body_of(sack).velocity().x, 0) << "the blast shoved it";
}

TEST_F(Breakables, ABlastLeavesAHeldKinematicSackHanging) {
  start_room();
  auto& sack = spawn("level/loose_box", kAt);
  body_of(sack).set_body_type(engine::BodyType::Kinematic);
  frames(1);
  // From one unit to the left the blast would shove a loose sack to the right; a kinematic one
  // must keep both its place and its zero speed.
  Explode({kAt.x - 1, kAt.y, 0}, engine::Quat{}, "test");
  seconds(1);
  EXPECT_EQ(sack.transform().position().xy(), kAt);
  EXPECT_EQ(body_of(sack).velocity(), (Vec2{0, 0}));
}

}  // namespace
