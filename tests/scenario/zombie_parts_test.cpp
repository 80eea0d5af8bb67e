// The zombie as bodies: how it stands and falls, how a corpse comes apart, and what its head, its
// shield and the debris of its deaths do. Each test builds its scene far from the level.
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_static.hpp"
#include "level/bullet.hpp"
#include "level/game_controller.hpp"
#include "missions/mission_entiti.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "support/sandbox.hpp"
#include "weapons/item_manager.hpp"
#include "zombies/body_zombie.hpp"
#include "zombies/zombie_manager.hpp"

using namespace zorbelin;
using engine::GameObject;
using engine::Vec2;

namespace {

// Works on one current zombie: stand() stores its manager in zm, and head(), shield() and torso()
// look up parts through it, so a second stand() redirects all three. The parts are found by child
// index and depend on the template's child order; shield() is meant for a zombie_shield.
class ZombieParts : public testing_support::Sandbox {
 protected:
  // A zombie's origin is 0.85 above its feet, so one spawned at kAt stands on a floor with this
  // top instead of dropping onto it.
  static constexpr float kFloorTop = kAt.y - 0.85f;
  engine::Ref<ZombieManager> zm;

  // A zombie standing on a floor, settled.
  GameObject& stand(const std::string& tmpl, Vec2 at, float total_blood = 1) {
    auto& z = spawn("zombies/" + tmpl, at);
    zm = engine::Ref<ZombieManager>(z.get_component<ZombieManager>());
    // Health is set before any frame runs, because the zombie's current health is expected to
    // start from it.
    zm->total_blood = total_blood;
    frames(20);
    return z;
  }
  GameObject& head() { return *zm->game_object().child(0); }
  GameObject& shield() { return *zm->game_object().child(1); }
  GameObject& torso() { return *zm->game_object().child(4); }
  // One bullet from the left at height `y`; `bounces` replaces the ricochets it starts with.
  engine::Ref<GameObject> shot(float y, int bounces, float from_x = kAt.x - 3) {
    auto b = fire_bullet({from_x, y}, {1, 0});
    frames(1);
    // The bullet may already have hit something and gone during the first frame, hence the check;
    // the caller then gets an empty reference.
    if (b) b->get_component<Bullet>()->number_life = bounces;
    return b;
  }
  // A part with no body, or with one that is not dynamic, would stay hanging in the air, so either
  // makes this false. The health bar is no body part and is skipped.
  bool all_parts_have_bodies_of_their_own(const GameObject& z) {
    for (std::size_t i = 0; i < z.child_count(); ++i) {
      GameObject* c = z.child(i);
      if (c->name() == "HealthBar") continue;
      auto* body = c->get_component<engine::Rigidbody2D>();
      if (!body || body->body_type() != engine::BodyType::Dynamic) return false;
    }
    return true;
  }
};

TEST_F(ZombieParts, AZombieWhoseLedgeIsRemovedFalls) {
  start_room();
  auto& ledge = floor(kAt.x, kFloorTop, 2);
  auto& z = stand("zombie_1", kAt);
  const float stood = z.transform().position().y;
  seconds(0.5);
  EXPECT_NEAR(z.transform().position().y, stood, 0.02f) << "it stands on the ledge";
  world->destroy(ledge);
  seconds(0.5);
  // Free fall for 0.5 s covers about 1.2 units (half of 9.81 times 0.25), so 0.8 leaves a margin.
  EXPECT_LT(z.transform().position().y, stood - 0.8f) << "and drops when the ledge goes";
  EXPECT_FALSE(zm->isDie);
}

// Shot down on flat ground, the zombie tips over and lies in pieces: every part is a body of its own,
// nothing is left hanging where the zombie stood, and the torso lies on its side.
TEST_F(ZombieParts, AZombieShotDownOnFlatGroundTopplesAndFallsApart) {
  start_room();
  floor(kAt.x, kFloorTop);
  // With 0.2 health a single bullet is enough to kill.
  auto& z = stand("zombie_1", kAt, 0.2f);
  engine::Ref<GameObject> zombie(z);
  std::vector<float> standing;
  // Heights are stored by child index and compared by the same index after the fall, so the
  // children must keep their order and number through death.
  for (std::size_t i = 0; i < z.child_count(); ++i) standing.push_back(z.child(i)->transform().position().y);
  shot(kAt.y, 0);
  // The wait ends at the death or after 30 frames, so a miss fails the assertion below instead of
  // hanging.
  for (int i = 0; i < 30 && !zm->isDie; ++i) frames(1);
  ASSERT_TRUE(zm->isDie);
  EXPECT_TRUE(all_parts_have_bodies_of_their_own(z));
  auto* torso_body = torso().get_component<engine::Rigidbody2D>();
  ASSERT_NE(torso_body, nullptr);
  EXPECT_EQ(torso().get_component<BodyZombie>()->rigidbody.get(), torso_body)
      << "the death steps' constraints act on the torso's own body";
  seconds(1.8);
  ASSERT_TRUE(zombie);
  // Folding the angle by half turns makes upright 0, either way up, and lying flat 90. For
  // example, -100 becomes 80, which counts as lying, and 170 becomes -10, which counts as upright.
  const float lying = std::fabs(std::remainder(torso_body->rotation(), 180.0f));
  EXPECT_GT(lying, 45) << "the torso is down, not upright";
  for (std::size_t i = 0; i < z.child_count(); ++i) {
    GameObject* c = z.child(i);
    if (c->name() == "HealthBar") continue;
    SCOPED_TRACE(c->name());
    EXPECT_LT(c->transform().position().y, standing[i] - 0.25f) << "down on the ground, not left standing";
    EXPECT_LT(c->transform().position().y, kFloorTop + 0.5f) << "not in the air";
  }
}

TEST_F(ZombieParts, ABulletThroughAFreshCorpseHitsTheZombieBehind) {
  start_room();
  floor(kAt.x, kFloorTop);
  stand("zombie_1", kAt, 0.2f);
  // The front zombie's manager is copied here because the next stand() overwrites zm.
  engine::Ref<ZombieManager> front = zm;
  // With 5 health the rear zombie survives a hit, so its loss of health can be measured.
  stand("zombie_1", {kAt.x + 2.5f, kAt.y}, 5);
  engine::Ref<ZombieManager> behind = zm;
  shot(kAt.y, 0);
  for (int i = 0; i < 30 && !front->isDie; ++i) frames(1);
  ASSERT_TRUE(front->isDie);
  EXPECT_FLOAT_EQ(behind->current_blood, 5) << "the shot that killed stays in the front zombie";
  seconds(0.5);
  shot(kAt.y, 0);
  seconds(0.5);
  EXPECT_LT(behind->current_blood, 5) << "the second shot passes the corpse and reaches the zombie behind";
}

// A plank reaches the head: only one coming down on it kills, and that death pays the plain reward,
// keeps the zombie counted until it is gone and adds to no statistic.
TEST_F(ZombieParts, APlankFromAboveCrushesTheHeadOneFromTheSideDoesNothing) {
  for (bool from_above : {false, true}) {
    SCOPED_TRACE(from_above ? "from above" : "from the side, centre below the head");
    TearDown();
    SetUp();
    start_room();
    floor(kAt.x, kFloorTop);
    auto& z = stand("zombie_1", kAt);
    engine::Ref<GameObject> zombie(z);
    const Vec2 h = head().transform().position().xy();
    auto& plank = from_above ? spawn("level/plank", {h.x, h.y + 1.0f}, {0.5f, 1, 1})
                             : spawn("level/plank", {h.x - 1.5f, h.y - 0.1f}, {0.5f, 1, 1});
    auto* pb = plank.get_component<engine::Rigidbody2D>();
    if (!from_above) {
      // Without gravity the plank flies level and meets the zombie from the side; at 4 units a
      // second it covers the 1.5 units in about 0.4 s.
      pb->set_gravity_scale(0);
      pb->set_velocity({4, 0});
    }
    const int alive = GameController::numberZombieCurrent;
    // In the sideways case the zombie never dies, so this runs all 60 frames and gives the plank
    // time to arrive.
    for (int i = 0; i < 60 && !zm->isDie; ++i) frames(1);
    if (!from_above) {
      EXPECT_FALSE(zm->isDie);
      EXPECT_EQ(count_events("kill"), 0);
      continue;
    }
    ASSERT_TRUE(zm->isDie);
    EXPECT_EQ(count_events("kill", "cause", "plank"), 1);
    // The line above counts only plank kills; this one shows that no other cause was logged as
    // well.
    EXPECT_EQ(event_values("kill", "cause").size(), 1u);
    // The three waits end at 2.45, 2.55 and 2.65 s after the death. They bracket the two steps:
    // the zombie leaves the count at 2.5 s and is destroyed at 2.6 s.
    seconds(2.45);
    EXPECT_EQ(z.tag(), "Zombie_1") << "still counted as standing";
    EXPECT_EQ(GameController::numberZombieCurrent, alive);
    seconds(0.1);
    EXPECT_EQ(GameController::numberZombieCurrent, alive - 1) << "2.5 s after the contact";
    EXPECT_TRUE(zombie);
    seconds(0.1);
    EXPECT_FALSE(zombie) << "gone 2.6 s after the contact";
    auto& me = *MissionEntiti::instance;
    for (int n : {me.deaths_headshot, me.deaths_acid, me.deaths_fire, me.deaths_grenades, me.deaths_tesla,
                  me.deaths_electricity})
      EXPECT_EQ(n, 0);
  }
}

TEST_F(ZombieParts, ShotsBounceOffTheShieldAndASpentOneDiesThereInAFlameSplash) {
  start_room();
  floor(kAt.x, kFloorTop);
  stand("zombie_shield", kAt);
  const float y = shield().transform().position().y - 0.2f;
  // Two ricochets allow the bullet to bounce once and fly on with one left; the later shot starts
  // with none and ends at its first contact.
  auto bouncing = shot(y, 2);
  frames(20);
  ASSERT_TRUE(bouncing) << "flies on";
  EXPECT_EQ(bouncing->get_component<Bullet>()->number_life, 1);
  EXPECT_LT(bouncing->get_component<engine::Rigidbody2D>()->velocity().x, 0) << "sent back off the shield";
  EXPECT_FLOAT_EQ(zm->current_blood, zm->total_blood) << "the zombie keeps its health";
  EXPECT_EQ(count_events("sound", "name", "BulletShield"), 1);
  // The first bullet is removed so that it cannot come back and add a sound or a splash to the
  // counts for the second.
  world->destroy(*bouncing);
  seconds(1);
  ASSERT_TRUE(named("explosion_fire_2").empty());
  auto spent = shot(y, 0);
  frames(15);
  EXPECT_FALSE(spent) << "destroyed at the shield";
  EXPECT_EQ(named("explosion_fire_2").size(), 1u) << "with a flame splash";
  EXPECT_EQ(count_events("sound", "name", "BulletShield"), 2);
  EXPECT_FALSE(zm->isDie);
}

// A molotov from above breaks on the shield's top: six pieces pressed down by the shield's table.
TEST_F(ZombieParts, AMolotovOnTheShieldFromAboveThrowsSixPiecesWithTheShieldsForces) {
  start_room();
  floor(kAt.x, kFloorTop);
  stand("zombie_shield", kAt);
  const Vec2 s = shield().transform().position().xy();
  throw_item(ItemManager::instance->it_fire, {s.x - 0.05f, s.y + 1.2f}, {0, -4});
  std::vector<GameObject*> pieces;
  for (int i = 0; i < 60 && pieces.empty(); ++i) {
    frames(1);
    pieces = named("explosion_fire");
  }
  ASSERT_EQ(pieces.size(), 6u);
  EXPECT_EQ(count_events("sound", "name", "MolotovExplosion"), 1);
  std::vector<engine::Ref<engine::Rigidbody2D>> bodies;
  for (auto* p : pieces) bodies.emplace_back(p->get_component<engine::Rigidbody2D>());
  // The forces may act a frame or more after the pieces appear. Piece 1 is watched because piece 0
  // has no force of its own.
  for (int i = 0; i < 3 && bodies[1]->velocity() == Vec2{}; ++i) frames(1);
  // Expected force for each piece in spawn order. One 0.02 s step turns it into velocity: piece 1
  // gets -120 * 0.02 = -2.4 across and -30 * 0.02 - 0.196, about -0.8, down.
  const Vec2 forces[6] = {{0, 0}, {-120, -30}, {-80, -40}, {-50, -60}, {-20, -50}, {120, -30}};
  const float g = -9.81f * 0.02f;
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(bodies[i]);
    EXPECT_NEAR(bodies[i]->velocity().x, forces[i].x * 0.02f, 0.02f);
    EXPECT_NEAR(bodies[i]->velocity().y, forces[i].y * 0.02f + g, 0.02f);
  }
}

TEST_F(ZombieParts, ATeslaTriggerAtTheShieldKillsALivingZombieAndLeavesADeadOneAlone) {
  for (bool dead : {false, true}) {
    SCOPED_TRACE(dead ? "already dead" : "alive");
    TearDown();
    SetUp();
    start_room();
    floor(kAt.x, kFloorTop);
    auto& z = stand("zombie_shield", kAt);
    engine::Ref<GameObject> zombie(z);
    // Setting the flag by hand leaves the zombie whole with its shield in place, so the second
    // case tests the flag alone and not a fallen corpse.
    zm->isDie = dead;
    const Vec2 s = shield().transform().position().xy();
    // Beside the shield, clear of the torso.
    tagged_box("Trigger_Tesla", {s.x - 0.1f, s.y}, {0.1f, 0.3f}, true);
    frames(3);
    if (dead) {
      EXPECT_EQ(count_events("kill"), 0);
      EXPECT_EQ(MissionEntiti::instance->deaths_tesla, 0);
      EXPECT_GT(z.transform().local_scale().x, 0);
      continue;
    }
    EXPECT_TRUE(zm->isDie);
    // Scaling to zero hides the zombie at once, while the object itself lives a moment longer and
    // is gone within the next 0.15 s.
    EXPECT_EQ(z.transform().local_scale().x, 0) << "the zombie vanishes";
    EXPECT_EQ(count_events("kill", "cause", "tesla"), 1);
    EXPECT_EQ(MissionEntiti::instance->deaths_tesla, 1);
    EXPECT_FALSE(named("eff_die_black").empty());
    seconds(0.15);
    EXPECT_FALSE(zombie);
  }
}

// The electrocuted zombie's skeleton holds still for a second, bursts from its centre (the ribcage at
// the centre only falls) and each bone goes up in black smoke at 2.5 s.
TEST_F(ZombieParts, TheSkeletonHoldsStillThenFliesApartAndEachBoneVanishesInSmoke) {
  start_room();
  auto& skeleton = spawn(ItemManager::instance->bone, kAt);
  engine::Ref<GameObject> ribcage(*skeleton.find("ribcage"));
  engine::Ref<GameObject> skull(*skeleton.find("skull"));
  engine::Ref<GameObject> arm(*skeleton.find("arm_left"));
  const Vec2 rib_at = ribcage->transform().position().xy();
  // The checks at 0.95 s and 1.05 s sit on either side of the one-second hold.
  seconds(0.95);
  EXPECT_EQ(ribcage->transform().position().xy(), rib_at) << "held as built";
  seconds(0.1);
  auto velocity = [](engine::Ref<GameObject>& o) {
    return o->get_component<engine::Rigidbody2D>()->velocity();
  };
  EXPECT_FLOAT_EQ(velocity(ribcage).x, 0) << "the centre piece only falls";
  EXPECT_LT(velocity(ribcage).y, 0);
  EXPECT_GT(velocity(skull).y, 1) << "the skull is thrown up";
  EXPECT_LT(velocity(arm).x, -0.5f) << "an arm bone is thrown outwards";
  // Counted before the bones go, so the check below measures only new puffs. The next wait ends at
  // 2.55 s, just past their end.
  const auto smoke = named("eff_die_black").size();
  seconds(1.5);
  EXPECT_FALSE(ribcage);
  EXPECT_FALSE(skull);
  EXPECT_EQ(named("eff_die_black").size(), smoke + 6) << "a puff for each bone";
}

// A zombie crushed by a plank stays counted until it is gone; a blast that catches the body meanwhile
// takes its tag, and its recount leaves it out already. The plank's own count must not take it off
// again, or the level is won with a zombie still on its feet.
TEST_F(ZombieParts, APlankedZombieCaughtInABlastIsCountedOnce) {
  start_room();
  floor(kAt.x, kFloorTop);
  floor(kAt.x + 6, kFloorTop);
  engine::Ref<GameObject> standing(spawn("zombies/zombie_1", {kAt.x + 6, kAt.y}));
  auto& z = stand("zombie_1", kAt);
  const int before = GameController::numberZombieCurrent = GameController::instance->CountZombies();
  const Vec2 h = head().transform().position().xy();
  spawn("level/plank", {h.x, h.y + 1.0f}, {0.5f, 1, 1});
  for (int i = 0; i < 60 && !zm->isDie; ++i) frames(1);
  ASSERT_TRUE(zm->isDie);
  // Late enough that the blast death's recount (1.5 s after it) comes before the plank's count at
  // 2.5 s, early enough that the body is still there for it.
  seconds(0.95);
  const Vec2 body = z.transform().position().xy();
  spawn(ItemManager::instance->explosion_bom, {body.x - 0.5f, body.y});
  seconds(3);
  EXPECT_EQ(count_events("kill", "cause", "blast"), 1) << "the blast reached the body";
  ASSERT_TRUE(standing);
  EXPECT_EQ(standing->tag(), "Zombie_1");
  EXPECT_EQ(GameController::numberZombieCurrent, before - 1) << "the planked zombie counted once";
  EXPECT_FALSE(GameController::isEndGame);
}

TEST_F(ZombieParts, ABlastThrowsLooseLimbsThatVanishInSmoke) {
  start_room();
  floor(kAt.x, kFloorTop);
  stand("zombie_1", kAt);
  spawn(ItemManager::instance->explosion_bom, {kAt.x - 0.5f, kAt.y - 0.5f});
  frames(3);
  auto limbs = named("zombie_limbs");
  ASSERT_EQ(limbs.size(), 1u) << "one burst, however the torso's colliders are re-made";
  EXPECT_EQ(count_events("kill", "cause", "blast"), 1);
  // The piece is held by reference because it is destroyed during the wait; limbs holds plain
  // pointers, so only its size is used after that.
  engine::Ref<GameObject> piece(*limbs[0]->child(0));
  EXPECT_GT(piece->get_component<engine::Rigidbody2D>()->velocity().length(), 3) << "thrown out";
  const auto smoke = named("eff_die_black").size();
  seconds(2.5);
  EXPECT_FALSE(piece);
  EXPECT_GE(named("eff_die_black").size(), smoke + limbs.size());
}

}  // namespace
