/*
 * Checks pools built from many small droplet bodies: how the pool is put together, what single
 * drops do to zombies, guns, grenades and boxes, how a blast throws them and when a pool goes to
 * rest. Tests that concern one contact place loose drops at exact spots instead of filling a
 * basin. They advance by step where the state right after a contact matters, and by seconds where
 * something has to settle or run its time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "missions/mission_entiti.hpp"
#include "objects/blast.hpp"
#include "objects/liquid.hpp"
#include "objects/water.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/render/pool_camera.hpp"
#include "support/sandbox.hpp"
#include "zombies/zombie_manager.hpp"

using namespace zorbelin;
using engine::GameObject;
using engine::Ref;
using engine::Vec2;

namespace {

// Sandbox with helpers for liquids. basin_pool returns the pool itself, not the basin; zombie
// returns the component, and its object can be destroyed during a test, so a test that kills it
// keeps a handle as well.
class Pool : public testing_support::Sandbox {
 protected:
  // A basin on a floor at kAt with the water template poured into it.
  GameObject& basin_pool(const char* tmpl = "level/pool_water") {
    floor(kAt.x, kAt.y);
    // The walls' inner faces lie 2.05 either side of the middle, which holds the 4 wide block of
    // droplets with 0.05 to spare at each end.
    spawn("level/wall", {kAt.x - 2.2f, kAt.y + 0.6f}, {0.3f, 1.2f, 1});
    spawn("level/wall", {kAt.x + 2.2f, kAt.y + 0.6f}, {0.3f, 1.2f, 1});
    return spawn(tmpl, kAt);
  }
  GameObject& droplet(Vec2 at) { return spawn("level/pool_droplet", at); }
  // A frame of exactly 0.02 s, the length of a physics step, so each call runs one step; frames(1)
  // is 1/60 s and may run none.
  void step() { world->run_frame(0.02); }
  // A zombie standing on a floor of its own, with full health 1.
  ZombieManager& zombie(Vec2 feet) {
    floor(feet.x, feet.y, 3);
    auto& z = spawn("zombies/zombie_1", {feet.x, feet.y + 0.8f});
    frames(1);
    auto* zm = z.get_component<ZombieManager>();
    zm->total_blood = zm->current_blood = 1;
    seconds(0.5);
    return *zm;
  }
};

TEST_F(Pool, TheTemplateHoldsItsCameraFirstAndItsDropletsFourth) {
  start_room();
  auto& pool = spawn("level/pool_water", kAt);
  auto* liquid = pool.get_component<Liquid>();
  ASSERT_NE(liquid, nullptr);
  ASSERT_NE(pool.child(0)->get_component<engine::PoolCamera>(), nullptr);
  EXPECT_EQ(liquid->cam.get(), pool.child(0)->get_component<engine::PoolCamera>());
  GameObject* drops = pool.child(3);
  // 4 x 0.8 at 0.2 apart: 20 columns, 4 rows.
  ASSERT_EQ(drops->child_count(), 80u);
  ASSERT_EQ(liquid->rig_water.size(), 80u);
  for (std::size_t i = 0; i < drops->child_count(); ++i) {
    GameObject* d = drops->child(i);
    EXPECT_TRUE(d->compare_tag("Water"));
    EXPECT_EQ(liquid->rig_water[i].get(), d->get_component<engine::Rigidbody2D>()) << "child order";
  }
  // Under a scaled container the pool keeps its size.
  auto& holder = world->create("container");
  holder.transform().set_local_scale({2, 2, 1});
  auto& scaled =
      engine::instantiate(engine::Prefab(engine::Resources::get().template_named("level/pool_acid")),
                          {kAt.x, kAt.y + 5, 0}, engine::Quat{}, &holder);
  EXPECT_NEAR(scaled.transform().local_scale().x, 0.5f, 1e-6f);
  EXPECT_NEAR(scaled.transform().local_scale().y, 0.5f, 1e-6f);
}

TEST_F(Pool, AcidEatsAZombieDropByDropAndDissolvesIt) {
  start_room();
  ZombieManager& zm = zombie(kAt);
  Ref<GameObject> z(zm.game_object());
  auto* body = z->get_component<engine::Rigidbody2D>();
  Vec2 at = z->transform().position().xy();

  Ref<GameObject> first(droplet(at));
  frames(2);
  // One drop takes 0.6: 1 - 0.6 = 0.4 leaves the zombie alive, and the next brings 0.4 - 0.6 =
  // -0.2, which is not clamped to zero.
  EXPECT_NEAR(zm.current_blood, 0.4f, 1e-5f);
  EXPECT_FALSE(first) << "used up on a zombie that lives on";
  EXPECT_FALSE(zm.isDie);

  const int count_before = GameController::numberZombieCurrent;
  Ref<GameObject> second(droplet(at));
  frames(2);
  EXPECT_NEAR(zm.current_blood, -0.2f, 1e-5f);
  EXPECT_TRUE(zm.isDie);
  EXPECT_EQ(count_events("kill", "cause", "acid"), 1);
  EXPECT_EQ(MissionEntiti::instance->deaths_acid, 1);
  EXPECT_EQ(named("prf_coin").size() + named("Coin").size() > 0, true) << "a coin label pays the kill";
  EXPECT_EQ(body->constraints(), engine::RigidbodyConstraints::FreezePositionY);
  ASSERT_TRUE(second) << "the killing drop carries the dissolving";
  // Shrunk to nothing but not destroyed, since the drop has to outlast the zombie it dissolves; it
  // is gone by the last check.
  EXPECT_EQ(second->transform().local_scale().x, 0);
  EXPECT_FALSE(z->child(4)->get_component<engine::BoxCollider2D>()->enabled());

  // A third drop reaching the dying zombie passes on untouched.
  Ref<GameObject> third(droplet(at));
  frames(2);
  EXPECT_TRUE(third);
  EXPECT_NEAR(zm.current_blood, -0.2f, 1e-5f);
  EXPECT_EQ(count_events("kill"), 1);

  // The floor goes: frozen vertically, the zombie keeps its height.
  for (GameObject* f : named("Wall"))
    if (std::fabs(f->transform().position().x - kAt.x) < 0.1f) world->destroy(*f);
  EXPECT_TRUE(named("eff_die_water").empty());
  seconds(0.2);  // 0.27 s after the kill
  EXPECT_EQ(named("eff_die_water").size(), 1u);
  EXPECT_EQ(count_events("sound", "name", "Die_Acid"), 1);
  EXPECT_EQ(count_events("sound", "name", "Die1"), 1);
  ASSERT_TRUE(z);
  EXPECT_NEAR(z->transform().position().y, at.y, 0.05f);
  EXPECT_EQ(GameController::numberZombieCurrent, count_before);
  seconds(1.4);  // 1.67 s
  ASSERT_TRUE(z);
  EXPECT_NEAR(z->transform().position().y, at.y, 0.05f);
  seconds(0.1);  // 1.77 s
  EXPECT_FALSE(z);
  // The count falls when the body is removed, between 1.67 s and 1.77 s, and not at the kill, so a
  // dissolving zombie still counts as present.
  EXPECT_EQ(GameController::numberZombieCurrent, count_before - 1);
  EXPECT_EQ(log_lines("aksfasf" + std::to_string(count_before - 1)), 1);
  seconds(0.2);
  EXPECT_FALSE(second);
}

TEST_F(Pool, DropletsStopOnIronAndZombiePartsVanishInKillZonesAndDissolveGuns) {
  struct Case {
    const char* tag;
    bool trigger;
    bool droplet_stops, droplet_gone, other_gone;
  };
  // Columns are tag, trigger, and what is expected of the droplet and the other object. Tags are
  // matched by exact case: IronBox stops a drop, ironBox does not. A gun is dissolved whether
  // solid or trigger, and the drop survives it.
  const Case cases[] = {
      {"IronBox", false, true, false, false},       {"Body_Zombie", false, true, false, false},
      {"DestroyTrigger", true, false, true, false}, {"Gun", true, false, false, true},
      {"Gun", false, false, false, true},           {"ironBox", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.trigger ? " trigger" : " solid"));
    TearDown();
    SetUp();
    start_room();
    auto& other = tagged_box(c.tag, {kAt.x + 0.5f, kAt.y}, {0.4f, 2}, c.trigger);
    other.set_name(c.tag);
    Ref<GameObject> o(other);
    auto& d = droplet({kAt.x, kAt.y});
    Ref<GameObject> drop(d);
    auto* rb = d.get_component<engine::Rigidbody2D>();
    frames(1);
    // At 4 units a second a step covers 0.08, so ten steps cover 0.8, enough to reach the box face
    // 0.3 away.
    d.get_component<engine::Rigidbody2D>()->set_velocity({4, 0});
    bool stopped = false;
    for (int i = 0; i < 10 && drop && !stopped; ++i) {
      step();
      // Looked at after every step, because gravity would set a stopped drop moving again in the
      // next one. The handle is tested first, since rb is no longer valid once the drop is gone.
      stopped = drop && rb->velocity() == Vec2{};
    }
    EXPECT_EQ(stopped, c.droplet_stops);
    EXPECT_EQ(!drop, c.droplet_gone);
    EXPECT_EQ(!o, c.other_gone);
    EXPECT_EQ(count_events("dissolve", "name", "Gun"), c.other_gone ? 1 : 0);
    EXPECT_EQ(count_events("sound", "name", "Acid"), c.other_gone ? 1 : 0);
  }
}

TEST_F(Pool, AGrenadeDroppingIntoLiquidKeepsAThirdOfItsVerticalSpeed) {
  start_room();
  auto& d = droplet(kAt);
  d.get_component<engine::Rigidbody2D>()->set_gravity_scale(0);
  auto g = throw_item(ItemManager::instance->it_boom, {kAt.x - 0.1f, kAt.y + 0.6f}, {0.3f, -1.5f});
  ASSERT_TRUE(g);
  auto* rb = g->get_component<engine::Rigidbody2D>();
  Vec2 before;
  for (int i = 0; i < 30 && log_lines("asdfkjhafkh") == 0; ++i) {
    // Kept from before the step, since the contact within it overwrites the velocity: sideways
    // speed becomes 0 and vertical speed a third, so -1.5 would become -0.5.
    before = rb->velocity();
    step();
  }
  ASSERT_EQ(log_lines("asdfkjhafkh"), 2) << "both the trail and the droplet saw it";
  EXPECT_EQ(rb->velocity().x, 0);
  // A third of what the step left it: the step's own gravity and first touch make up the tolerance.
  EXPECT_NEAR(rb->velocity().y, before.y / 3, 0.1f);
  EXPECT_LT(rb->velocity().y, 0) << "still sinking";
}

TEST_F(Pool, ABlastThrowsDropletsOffTwiceAsFastSidewaysAsUp) {
  start_room();
  // Single drops around the blast, far enough apart that none knocks another.
  const Vec2 offsets[] = {{1.0f, 0.3f}, {-0.8f, 0.6f}, {0.4f, 1.0f}, {-1.1f, -0.4f}};
  std::vector<Ref<engine::Rigidbody2D>> drops;
  for (Vec2 o : offsets) drops.emplace_back(droplet(kAt + o).get_component<engine::Rigidbody2D>());
  frames(1);
  Explode({kAt.x, kAt.y, 0}, engine::Quat{}, "grenade");
  std::vector<bool> seen(drops.size(), false);
  for (int i = 0; i < 20; ++i) {
    step();
    for (std::size_t k = 0; k < drops.size(); ++k) {
      Vec2 v = drops[k]->velocity();
      // At full gravity, falling alone reaches only about 4 in these 20 steps (9.81 * 0.4 s),
      // while the slowest throw is 15, so 5 separates the two.
      if (seen[k] || v.length() < 5) continue;
      seen[k] = true;
      SCOPED_TRACE(k);
      // The push follows the line from the blast to the drop. For the offset (1, 0.3) that line
      // has length 1.044 and direction (0.958, 0.287), giving a velocity near (28.7, 4.3). It has
      // to be compared in the step it first appears, before gravity and movement change it.
      engine::Vec3 n = drops[k]->game_object().transform().position() - engine::Vec3{kAt.x, kAt.y, 0};
      n = n / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      EXPECT_NEAR(v.x, n.x * 30, 1e-3f);
      EXPECT_NEAR(v.y, n.y * 15, 1e-3f);
    }
  }
  for (std::size_t k = 0; k < drops.size(); ++k) EXPECT_TRUE(seen[k]) << "drop " << k << " thrown";
}

TEST_F(Pool, ABlastBesideAPoolIsReportedOnceWithTheDropletsItThrew) {
  start_room();
  GameObject& pool = basin_pool();
  seconds(1);
  Explode({kAt.x - 2.6f, kAt.y + 0.3f, 0}, engine::Quat{}, "grenade");
  seconds(2);
  ASSERT_EQ(count_events("splash"), 1);
  for (auto& e : world->events().events())
    if (e["type"] == "splash") {
      EXPECT_EQ(e["pool"], pool.name());
      EXPECT_GT(e["droplets"].get<int>(), 3);
      EXPECT_LE(e["droplets"].get<std::size_t>(), pool.get_component<Liquid>()->rig_water.size())
          << "each droplet counted once";
    }
}

TEST_F(Pool, ItsCameraIsOnOnlyWhileTheLiquidMoves) {
  start_room();
  GameObject& pool = basin_pool();
  auto* liquid = pool.get_component<Liquid>();
  GameObject* cam = pool.child(0);
  seconds(6);
  ASSERT_FALSE(cam->active_self()) << "all drops at rest";
  auto* one = liquid->rig_water[10].get();
  one->set_velocity({0.5f, 0});
  step();
  EXPECT_TRUE(cam->active_self()) << "on in the next step";
  seconds(6);
  EXPECT_FALSE(cam->active_self()) << "settled again";
  for (auto& rb : liquid->rig_water) {
    EXPECT_FALSE(rb->is_awake()) << "a pool at rest sleeps";
    EXPECT_FALSE(rb->enabled()) << "and its droplets are out of the world until something reaches it";
  }
  // A sleeping pool still feels what falls into it.
  Ref<GameObject> drop(droplet({kAt.x + 0.5f, kAt.y + 2}));
  bool woke = false;
  for (int i = 0; i < 50 && !woke; ++i) {
    step();
    woke = cam->active_self() && liquid->rig_water[12]->is_awake();
  }
  EXPECT_TRUE(woke);
  seconds(6);
  EXPECT_FALSE(cam->active_self()) << "settled again";
  world->destroy(*drop);

  // Paused, the camera goes off unless the mission panel shows; a missing drop is skipped.
  world->destroy(one->game_object());
  liquid->rig_water[11]->set_velocity({0.5f, 0});
  step();
  EXPECT_TRUE(cam->active_self());
  gc().pn_mission->set_active(true);
  GameController::mode_gameplay = PAUSE;
  step();
  EXPECT_TRUE(cam->active_self()) << "the mission panel shows";
  gc().pn_mission->set_active(false);
  step();
  EXPECT_FALSE(cam->active_self());
  // The mode is static and outlives this test's world, so it is put back for whatever runs next.
  GameController::mode_gameplay = PLAY;
}

TEST_F(Pool, ABulletIntoThePoolIsSwallowed) {
  start_room();
  basin_pool();
  seconds(1);
  auto b = fire_bullet({kAt.x - 1, kAt.y + 2}, {0.2f, -1});
  seconds(1);
  EXPECT_FALSE(b);
}

}  // namespace
