/*
 * Starts levels and checks what a player meets there: the ammunition and mode at the start, the
 * tutorial overlay, firing and losing, ricochets and the aiming guide. Stored preferences take
 * effect when a level starts, so tests write them before start_level or start_room. Input goes
 * through down, up and shoot or the pointer queue, followed by frames that let the game react.
 * Ammunition counts live on the controller, while the chosen weapon and the mode are static and
 * the predicted route of a shot is held by LaserGun.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_static.hpp"
#include "level/bullet.hpp"
#include "level/game_controller.hpp"
#include "platform/data/resources.hpp"
#include "platform/physics/circle_collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/screen_point.hpp"
#include "support/level_fixture.hpp"
#include "weapons/item_manager.hpp"
#include "weapons/laser_gun.hpp"

using namespace zorbelin;
using engine::Vec2;

namespace {

using LevelStart = testing_support::LevelFixture;

TEST_F(LevelStart, FreshStoreLevelOneDerivesUpgradeValuesAndCreatesTheTutorialKey) {
  start_level(1);
  EXPECT_EQ(GameStatic::numberReflectMax, 1);
  EXPECT_FLOAT_EQ(GameStatic::laserDistance, 6.0f);
  EXPECT_EQ(GameStatic::damage, 0);
  // The fallback -1 tells a missing key from one stored as 0.
  EXPECT_EQ(prefs->get_int("tutorial1", -1), 0) << "the key exists from the first start on";
  EXPECT_EQ(GameController::level_current, 1);
  EXPECT_EQ(find("/Canvas/txt_level")->get_component<engine::Label>()->text, "Level: 1");
}

// A level with its stored values and the state expected at its start; counts are in the order
// bullet, grenade, molotov, tesla. Level upgrades add to the ordinary 4, 2, 1, 1: Level Patrons 2
// gives 4 + 2 = 6 bullets and Level Grenades 5 gives 2 + 5 = 7 grenades. The Patrons value is the
// count itself, so 9 means 9 bullets.
struct CountsCase {
  int level;
  std::vector<std::pair<const char*, int>> store;
  std::array<int, 4> counts;
  int mode;
};

// Without its tutorial key level 3 opens paused with five molotovs and nothing else; with
// tutorial3 stored as 1 it opens in play with the ordinary counts.
TEST_F(LevelStart, AmmunitionAndModeByLevelTutorialAndUpgrades) {
  const CountsCase cases[] = {
      {7, {{"Level Patrons", 2}, {"Level Tesla", 1}}, {6, 2, 1, 2}, PLAY},
      {3, {}, {0, 0, 5, 0}, PAUSE},
      {3, {{"tutorial3", 1}}, {4, 2, 1, 1}, PLAY},
      {1, {}, {5, 0, 0, 0}, PAUSE},
      {5, {}, {4, 2, 1, 1}, PAUSE},
      {5, {{"Patrons", 9}}, {9, 2, 1, 1}, PAUSE},
      {2, {{"tutorial2", 1}, {"Level Grenades", 5}}, {4, 7, 1, 1}, PLAY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    TearDown();
    SetUp();
    for (auto& [k, v] : c.store) prefs->set_int(k, v);
    start_level(c.level);
    EXPECT_EQ((std::array<int, 4>{gc().number_bullet_current, gc().number_grenades_current,
                                  gc().number_molotov_current, gc().number_tesla_current}),
              c.counts);
    EXPECT_EQ(GameController::mode_gameplay, c.mode);
    // A tutorial can move a weapon button from the item bar onto the overlay, so the counter may
    // be found under either parent.
    EXPECT_EQ(find("/Canvas/item/bullet/txt_number_bullet") != nullptr ||
                  find("/Canvas/pn_black/bullet/txt_number_bullet") != nullptr,
              true);
  }
}

TEST_F(LevelStart, FirstVisitOfLevelThreeLiftsTheMolotovButtonOntoTheOverlayWithTheHand) {
  start_level(3);
  engine::GameObject* black = find("/Canvas/pn_black");
  ASSERT_TRUE(black->active_self());
  engine::GameObject* molotov = black->find("molotov");
  ASSERT_NE(molotov, nullptr) << "the molotov button sits on the overlay";
  EXPECT_NE(molotov->find("handItem"), nullptr);
  EXPECT_TRUE(molotov->find("handItem")->active_self());
  EXPECT_NEAR(molotov->find("handItem")->transform().position().x, molotov->transform().position().x, 1e-4);
  EXPECT_EQ(find("/Canvas/item")->child_count(), 3u);
}

using Firing = testing_support::LevelFixture;

TEST_F(Firing, ReleaseRightAfterAWeaponButtonClickFiresNothing) {
  start_room();
  engine::GameObject* grenade = find("/Canvas/item/grenade");
  auto p = engine::screen_point_of(*grenade);
  ASSERT_TRUE(p);
  input().queue({engine::PointerEvent::Kind::Down, *p});
  frames(1);
  // This release belongs to the click that selects the grenade: it clears isPressButton instead of
  // throwing, so the count stays at 2 and only the next release takes it to 1.
  input().queue({engine::PointerEvent::Kind::Up, *p});
  frames(2);
  EXPECT_EQ(ItemManager::mode_cartridge, BOOM) << "the click selected the grenade";
  EXPECT_EQ(count_events("fire"), 0);
  EXPECT_EQ(gc().number_grenades_current, 2);
  EXPECT_FALSE(GameController::isPressButton) << "the swallowed release cleared the flag";
  shoot({2, 0});
  EXPECT_EQ(count_events("fire", "weapon", "BOOM"), 1) << "the next release throws";
  EXPECT_EQ(gc().number_grenades_current, 1);
}

TEST_F(Firing, EmptyCounterShowsItsMessageForOneSecond) {
  start_room();
  gc().number_bullet_current = 0;
  shoot({2, 0});
  EXPECT_EQ(count_events("fire"), 0);
  EXPECT_EQ(count_events("message", "text", "Out of bullet."), 1);
  EXPECT_EQ(count_events("sound", "name", "HetDan"), 1);
  engine::GameObject* msg = find("/Canvas/txt_outofbullet");
  EXPECT_TRUE(msg->active_self());
  seconds(0.9);
  EXPECT_TRUE(msg->active_self());
  seconds(0.2);
  EXPECT_FALSE(msg->active_self());
  EXPECT_EQ(gc().number_bullet_current, 0) << "never negative";
}

TEST_F(Firing, LastUnitSpentWithATargetStandingLosesEightSecondsLater) {
  start_room();
  gc().number_bullet_current = 1;
  // With the other three counters at zero the shot below spends the last unit of all. The panel
  // must still be hidden at 7.8 s and show by 8.1 s.
  gc().number_grenades_current = gc().number_molotov_current = gc().number_tesla_current = 0;
  shoot({6, 8});  // straight up: hits nothing that matters
  EXPECT_EQ(count_events("fire", "weapon", "BULLET"), 1);
  EXPECT_EQ(count_events("sound", "name", "Bullet"), 1);
  seconds(7.8);
  EXPECT_FALSE(find("/Canvas/pn_lose")->active_self());
  seconds(0.3);
  EXPECT_TRUE(find("/Canvas/pn_lose")->active_self());
  EXPECT_GE(count_events("panel", "name", "pn_lose"), 1);
}

// A closed box of walls far from the level, and a bullet inside it.
struct RicochetBox : testing_support::LevelFixture {
  engine::GameObject* fire_in_box(int mode, Vec2 direction) {
    // Walls 0.5 thick centred 2.25 from the middle leave a 4 by 4 room with inner faces at 2;
    // being 5 long they overlap at the corners and leave no gap.
    const Vec2 c{100, 100};
    auto wall = engine::Prefab(engine::Resources::get().template_named("level/wall"));
    for (auto [pos, scale] : {std::pair{Vec2{c.x - 2.25f, c.y}, Vec2{0.5f, 5}},
                              {Vec2{c.x + 2.25f, c.y}, {0.5f, 5}},
                              {Vec2{c.x, c.y - 2.25f}, {5, 0.5f}},
                              {Vec2{c.x, c.y + 2.25f}, {5, 0.5f}}}) {
      auto& w = engine::instantiate(wall, {pos.x, pos.y, 0}, engine::Quat{});
      w.transform().set_local_scale({scale.x, scale.y, 1});
    }
    ItemManager::mode_cartridge = mode;
    // The route, here just the starting point, and the direction below are set before the first
    // frame runs, because the bullet starts moving in it.
    LaserGun::instance->lst_point_bullet = std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{c});
    auto& b = engine::instantiate(ItemManager::instance->projectile(mode), {c.x, c.y, 0}, engine::Quat{});
    b.get_component<Bullet>()->_direction = direction;
    frames(1);
    return &b;
  }
};

TEST_F(RicochetBox, FourRicochetsThenAPuffAtTheFifthWallContact) {
  start_room();
  int sounds_before = count_events("sound", "name", "BulletWall");
  engine::Ref<engine::GameObject> bullet(fire_in_box(BULLET, {1, 0.37f}));
  int ricochets = 0;
  for (int i = 0; i < 600 && bullet; ++i) {
    frames(1);
    // Counted again after the frame that ends the bullet: four sounds in total show that the fifth
    // contact only destroys it.
    ricochets = count_events("sound", "name", "BulletWall") - sounds_before;
  }
  EXPECT_FALSE(bullet) << "destroyed at the fifth wall contact";
  EXPECT_EQ(ricochets, 4);
}

TEST_F(RicochetBox, TeslaFliesAndRicochetsAtOnePointOneTimesBulletSpeed) {
  start_room();
  engine::Ref<engine::GameObject> tesla(fire_in_box(TESLA, {1, 0.2f}));
  auto* body = tesla->get_component<engine::Rigidbody2D>();
  // The direction (1, 0.2) is longer than 1, yet only speed * 1.1 is expected, so its length must
  // not enter the velocity.
  EXPECT_NEAR(body->velocity().length(), GameStatic::speed * 1.1f, 1e-3);
  int before = count_events("sound", "name", "BulletWall");
  for (int i = 0; i < 120 && count_events("sound", "name", "BulletWall") == before; ++i) frames(1);
  ASSERT_GT(count_events("sound", "name", "BulletWall"), before);
  EXPECT_NEAR(body->velocity().length(), GameStatic::speed * 1.1f, 1e-3)
      << "the factor stays after a ricochet";
}

using AimGuide = testing_support::LevelFixture;

TEST_F(AimGuide, LaserWithTracerTwoHasThreeReflectedSegments) {
  prefs->set_int("Tracer", 2);
  prefs->set_int("Length", 5);
  start_room();
  down({-4, 2});  // crosshair at (-4, 4): up to the roof, down to the pillar, off it
  frames(2);
  auto& pts = *LaserGun::instance->lst_point_bullet;
  // A route of n segments has n + 1 points, counting the start, and lights n renderers; here 3 and
  // 4.
  EXPECT_EQ(pts.size(), 4u) << "three segments";
  auto& r = LaserGun::instance->arr_laserRenderer;
  for (std::size_t j = 0; j < r.size(); ++j) EXPECT_EQ(r[j]->enabled(), j < 3) << "renderer " << j;
  EXPECT_NEAR(pts[1].y, 4.4f, 0.02f) << "first hit on the roof's face";
}

TEST_F(AimGuide, LaserEndsAtWaterWhateverReflectionsRemain) {
  prefs->set_int("Tracer", 5);
  prefs->set_int("Length", 5);
  start_room();
  auto& drop = world->create("drop");
  drop.set_tag("Water");
  drop.transform().set_position({-5.5f, -0.25f, 0});
  drop.add_component<engine::CircleCollider2D>();
  frames(1);
  // The crosshair sits 2 units above the touch, so this aims at (-5.5, -0.25), the middle of the
  // drop. The guide then stops at its edge after one segment although Tracer 5 would allow more.
  down({-5.5f, -2.25f});
  frames(2);
  auto& pts = *LaserGun::instance->lst_point_bullet;
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_LT(engine::distance(pts[1], {-5.5f, -0.25f}), 0.6f);
}

TEST_F(AimGuide, MolotovArcIsFlatterWithOnePointFiveSixTimesTheRange) {
  start_room();
  auto aim = [&](int weapon) {
    ItemManager::instance->SelectItem(weapon);
    up();  // the button's release
    frames(1);
    down({-2.5f, -2.5f});
    frames(2);
    up();
    std::vector<float> xs;
    auto* dots = LaserGun::DotContainer();
    for (std::size_t i = 0; i < 10; ++i) xs.push_back(dots->child(i)->transform().position().x);
    return std::pair{LaserGun::instance->maxDis, xs};
  };
  auto [boom_range, boom_x] = aim(BOOM);
  // Put the stock back so that the molotov can be chosen after the grenade flew.
  auto [fire_range, fire_x] = aim(FIRE);
  ASSERT_GT(boom_range, 0.1f);
  EXPECT_NEAR(fire_range / boom_range, 1.5625f, 1e-3);
  // Each dot keeps its x for both weapons while the range differs, so the arcs can differ only in
  // height.
  for (std::size_t i = 0; i < 10; ++i) EXPECT_NEAR(fire_x[i], boom_x[i], 1e-3) << "dot " << i;
}

}  // namespace

namespace {

TEST_F(RicochetBox, AMissedRayNearTheOriginLeavesTheBulletWhereItIs) {
  start_room();
  ItemManager::mode_cartridge = BULLET;
  // The predicted route starts high above everything, so the ray along it hits nothing.
  LaserGun::instance->lst_point_bullet = std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{{0.2f, 50}});
  // The bullet is about 0.3 from the origin, so a wrong move to a zero hit point would be short;
  // position and velocity are compared exactly to catch it.
  auto& b = engine::instantiate(ItemManager::instance->it_bullet, {0.3f, 0.1f, 0}, engine::Quat{});
  b.get_component<Bullet>()->_direction = {1, 0};
  frames(1);
  engine::Vec3 before = b.transform().position();
  Vec2 v = b.get_component<engine::Rigidbody2D>()->velocity();
  b.get_component<Bullet>()->MoveBullet({0.2f, 0.1f});
  EXPECT_EQ(b.transform().position(), before) << "not moved to the origin";
  EXPECT_EQ(b.get_component<engine::Rigidbody2D>()->velocity(), v);
}

}  // namespace
