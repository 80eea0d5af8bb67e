/*
 * Covers burning bottles and what their pieces do: how a bottle breaks on a crate, in liquid or on
 * a floor, how fire spreads through planks, and how it kills a zombie. The bottle tests throw
 * it_fire and look for the objects named explosion_fire; the burning tests skip the bottle and
 * spawn such a piece directly. Results come from recorded events, from objects found by name and
 * from handles that turn false on destruction.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/game_static.hpp"
#include "missions/mission_entiti.hpp"
#include "objects/fire.hpp"
#include "objects/wood.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/ui/label.hpp"
#include "support/sandbox.hpp"
#include "zombies/zombie_manager.hpp"

using namespace zorbelin;
using engine::Vec2;

namespace {

using Molotov = testing_support::Sandbox;

// One direction of impact and the vertical force expected on each piece. The values from below are
// those from above times -4, as -30 becomes 120 and -60 becomes 240; the sideways forces are the
// same for both.
struct BurstCase {
  const char* name;
  bool from_below;
  float y_forces[6];
};

// The crate breaks the bottle into six pieces and their splashes; from above the pieces are pressed
// down onto it, from below they are thrown up. Each piece's first step shows the force it got.
TEST_F(Molotov, BreakingOnACrateThrowsSixPiecesThatSetItOffWhenOneTouchesIt) {
  const BurstCase cases[] = {{"from above", false, {0, -30, -40, -60, -50, -30}},
                             {"from below", true, {0, 120, 160, 240, 200, 120}}};
  const float fx[6] = {0, -120, -80, -50, -20, 120};
  for (const BurstCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    start_room();
    // A thin crate, so that pieces spawned above the point where the bottle struck start clear of it.
    auto& crate = spawn("level/tnt", kAt, {1, 0.2f, 1});
    // There is no floor here, so a crate that could move would fall away before the bottle reached
    // it.
    crate.get_component<engine::Rigidbody2D>()->set_body_type(engine::BodyType::Static);
    engine::Ref<engine::GameObject> tnt(crate);
    Vec2 from = c.from_below ? Vec2{kAt.x, kAt.y - 1.5f} : Vec2{kAt.x, kAt.y + 1.5f};
    throw_item(ItemManager::instance->it_fire, from, {0, c.from_below ? 8.0f : -4.0f});
    std::vector<engine::GameObject*> pieces;
    for (int i = 0; i < 60 && pieces.empty(); ++i) {
      frames(1);
      pieces = named("explosion_fire");
    }
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_EQ(named("explosion_fire_2").size(), 6u) << "one splash per piece";
    EXPECT_EQ(count_events("sound", "name", "GlassExplosion"), 1);
    EXPECT_TRUE(tnt) << "the bottle alone does not set the crate off";
    std::vector<engine::Ref<engine::Rigidbody2D>> bodies;
    for (auto* p : pieces) bodies.emplace_back(p->get_component<engine::Rigidbody2D>());
    // A frame lasts 1/60 s and a physics step 0.02 s, so a frame can pass without a step. Stopping
    // at the first movement leaves just one step behind, which is what the forces below are worked
    // out for.
    for (int i = 0; i < 3 && bodies[1]->velocity() == Vec2{}; ++i) frames(1);
    const float g = -9.81f * 0.02f;
    for (std::size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(bodies[i]);
      // Force times step length gives the speed: piece 1 from above gets -120 * 0.02 = -2.4
      // sideways and -30 * 0.02 - 0.196 = -0.796 vertically. Piece 0 gets no push and shows
      // gravity alone.
      EXPECT_NEAR(bodies[i]->velocity().x, fx[i] * 0.02f, 0.02f);
      EXPECT_NEAR(bodies[i]->velocity().y, c.y_forces[i] * 0.02f + g, 0.02f);
    }
    if (!c.from_below) {
      seconds(1);
      EXPECT_FALSE(tnt) << "a piece falling on it sets it off";
      EXPECT_GE(count_events("explosion"), 1);
    }
  }
}

TEST_F(Molotov, IntoLiquidItOnlyFizzes) {
  start_room();
  tagged_box("Water", kAt, {3, 0.5f}, false);
  auto m = throw_item(ItemManager::instance->it_fire, {kAt.x, kAt.y + 1.5f}, {0, -3});
  seconds(1);
  EXPECT_FALSE(m);
  EXPECT_EQ(count_events("sound", "name", "Acid"), 1);
  EXPECT_EQ(count_events("sound", "name", "MolotovExplosion"), 0);
  EXPECT_TRUE(named("explosion_fire").empty());
}

TEST_F(Molotov, OnAFloorThePiecesComeToRestAsBurningTriggers) {
  start_room();
  floor(kAt.x, kAt.y, 20);
  throw_item(ItemManager::instance->it_fire, {kAt.x, kAt.y + 1.0f}, {0, -3});
  seconds(4);
  auto pieces = named("explosion_fire");
  ASSERT_EQ(pieces.size(), 6u);
  for (auto* p : pieces) {
    EXPECT_EQ(p->get_component<engine::Rigidbody2D>()->body_type(), engine::BodyType::Static);
    EXPECT_TRUE(p->child(1)->get_component<Effect_Fire>()->col2d->is_trigger());
    EXPECT_NEAR(p->transform().position().y, kAt.y + 0.14f, 0.05f) << "lying on the floor";
  }
}

using Burning = testing_support::Sandbox;

// Which plank is lit and the full set of planks expected to burn from it. Lighting top also takes
// the other stack, 12 units away, while the lone plank halfway between stays whole, so distance
// does not decide the spread.
struct PlankCase {
  const char* name;
  const char* lit;
  std::set<std::string> burnt;
};

TEST_F(Burning, FireRunsThroughPlanksLyingOnPlanksAndALonePlankBurnsAlone) {
  const PlankCase cases[] = {{"a stacked plank", "top", {"top", "bottom", "other_top", "other_bottom"}},
                             {"the lone plank", "lone", {"lone"}}};
  for (const PlankCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    start_room();
    floor(kAt.x, kAt.y, 40);
    // Two stacks of two, and one plank by itself.
    struct At {
      const char* name;
      Vec2 at;
    };
    // Planks are 0.3 thick: centres at 0.15 and 0.45 put the upper one exactly on the lower.
    for (At p : {At{"bottom", {kAt.x - 6, kAt.y + 0.15f}}, At{"top", {kAt.x - 6, kAt.y + 0.45f}},
                 At{"other_bottom", {kAt.x + 6, kAt.y + 0.15f}}, At{"other_top", {kAt.x + 6, kAt.y + 0.45f}},
                 At{"lone", {kAt.x, kAt.y + 0.15f}}})
      spawn("level/plank", p.at).set_name(p.name);
    seconds(0.5);
    auto* top = named("top")[0]->get_component<Wood>();
    EXPECT_EQ(top->idWood, 5) << "lying on a plank";
    EXPECT_EQ(named("lone")[0]->get_component<Wood>()->idWood, 0);
    engine::GameObject* lit = named(c.lit)[0];
    spawn(ItemManager::instance->explosion_fire, lit->transform().position().xy() + Vec2{0, 0.6f});
    for (int i = 0; i < 60 && count_events("burn") == 0; ++i) frames(1);
    ASSERT_GT(count_events("burn"), 0) << "the piece set the plank alight";
    frames(2);
    auto lit_names = event_values("burn", "name");
    EXPECT_EQ(std::set<std::string>(lit_names.begin(), lit_names.end()), c.burnt);
    EXPECT_EQ(lit_names.size(), c.burnt.size()) << "each plank reported once";
    seconds(2.4);
    for (const auto& n : c.burnt) EXPECT_EQ(named(n).size(), 1u) << n << " still burning 2.4 s after";
    // Burning lasts between about 2.43 s and 2.58 s: 2 frames plus 2.4 s have passed above, and
    // 0.15 s more removes exactly the lit planks.
    seconds(0.15);
    for (const char* n : {"top", "bottom", "other_top", "other_bottom", "lone"})
      EXPECT_EQ(named(n).empty(), c.burnt.count(n) == 1) << n;
    EXPECT_EQ(named("eff_wood_tesla").size(), c.burnt.size());
  }
}

TEST_F(Burning, FlamesOnAPlankThatBurnsAwayFallAndBurnOnBelow) {
  start_room();
  floor(kAt.x, kAt.y, 20);
  spawn("level/wall", {kAt.x - 1.6f, kAt.y + 0.75f}, {0.6f, 1.5f, 1});
  spawn("level/wall", {kAt.x + 1.6f, kAt.y + 0.75f}, {0.6f, 1.5f, 1});
  spawn("level/plank", {kAt.x, kAt.y + 1.65f});
  auto& piece = spawn(ItemManager::instance->explosion_fire, {kAt.x, kAt.y + 2.2f});
  engine::Ref<engine::GameObject> flame(piece);
  seconds(1.5);
  EXPECT_EQ(piece.get_component<engine::Rigidbody2D>()->body_type(), engine::BodyType::Static) << "at rest";
  EXPECT_NEAR(piece.transform().position().y, kAt.y + 1.8f + 0.14f, 0.05f) << "on the plank";
  // Long enough for the plank to burn away and for the flame to drop. A piece at rest is Static,
  // so it has to become movable again to fall and then settle a second time.
  seconds(3);
  EXPECT_EQ(count_events("burn"), 1);
  ASSERT_TRUE(flame);
  EXPECT_NEAR(piece.transform().position().y, kAt.y + 0.14f, 0.05f) << "fell to the floor when the plank went";
  EXPECT_EQ(piece.get_component<engine::Rigidbody2D>()->body_type(), engine::BodyType::Static)
      << "and rests there";
}

TEST_F(Burning, AHeadOneZombieAtHalfHealthDiesAtTheSixthDrainAndPaysTen) {
  start_room();
  floor(kAt.x, kAt.y - 0.82f);
  auto& z = spawn("zombies/zombie_1", kAt);
  auto* zm = z.get_component<ZombieManager>();
  zm->total_blood = 0.5f;
  engine::Ref<engine::GameObject> zombie(z);
  seconds(0.3);
  // A piece flying in from the side reaches the zombie's own collider.
  auto& piece = spawn(ItemManager::instance->explosion_fire, {kAt.x - 1.2f, kAt.y});
  piece.get_component<engine::Rigidbody2D>()->set_gravity_scale(0);
  piece.get_component<engine::Rigidbody2D>()->set_velocity({4, 0});
  // isDie turns true when the zombie catches fire, not when it dies: the object lives on for about
  // 1.2 s and no kill is recorded until then.
  int lit_at = -1;
  for (int i = 0; i < 60 && lit_at < 0; ++i) {
    frames(1);
    if (zm->isDie) lit_at = i;
  }
  ASSERT_GE(lit_at, 0) << "set on fire";
  EXPECT_EQ(named("zombie_die_fire").size(), 1u) << "the burning figure of a \"Head 1\" zombie";
  EXPECT_EQ(count_events("sound", "name", "Die2"), 1);
  // A second piece finds it already burning.
  auto& second = spawn(ItemManager::instance->explosion_fire, {kAt.x, kAt.y + 0.3f});
  second.get_component<engine::Rigidbody2D>()->set_gravity_scale(0);
  frames(60);  // 1.0 s after ignition: five drains, one every 0.2 s
  EXPECT_NEAR(zm->current_blood, 0.125f, 1e-4);
  // 66 frames are 1.1 s, still short of the sixth drain; the 7 after that make 73 frames, about
  // 1.217 s. By then zm points to a destroyed component, so the later checks use the zombie handle
  // and the events.
  frames(6);
  EXPECT_TRUE(zombie);
  EXPECT_EQ(count_events("kill"), 0);
  frames(7);  // the sixth drain at 1.2 s
  EXPECT_FALSE(zombie) << "dies at the sixth drain";
  EXPECT_EQ(count_events("kill", "cause", "fire"), 1);
  EXPECT_EQ(count_events("sound", "name", "Die2"), 1) << "not set on fire a second time";
  EXPECT_EQ(count_events("sound", "name", "Die1"), 1);
  EXPECT_EQ(MissionEntiti::instance->deaths_fire, 1);
  EXPECT_EQ(MissionEntiti::instance->robot_deaths_fire, 0);
  auto labels = named("prf_coin");
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->find("txt_coin")->get_component<engine::Label>()->text,
            std::to_string(GameStatic::reward_die));
}

}  // namespace
