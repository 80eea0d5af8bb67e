// Colliders: shapes, scale (down to 0), offsets, the nearest-body rule, the enabled flag, and scenes
// and templates read from data.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/data_error.hpp"
#include "platform/data/prefab.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/capsule_collider_2d.hpp"
#include "platform/physics/circle_collider_2d.hpp"
#include "platform/physics/edge_collider_2d.hpp"
#include "platform/physics/hinge_joint_2d.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/polygon_collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace {

using namespace engine;

// Gives each test a fresh world, plus helpers to drop a ball, advance time and probe for solid
// ground by raycast.
class PhysicsCollider : public ::testing::Test {
 protected:
  World world;
  PhysicsWorld& physics() { return world.system<PhysicsWorld>(); }
  // Has no body type set, so it falls under the default gravity. At rest on a floor whose top is y
  // = 0, its centre sits at its radius, hence the 0.2 in the checks below.
  GameObject& ball(Vec2 at, float r = 0.2f) {
    GameObject& o = world.create("Ball");
    o.transform().set_position({at, 0});
    o.add_component<Rigidbody2D>();
    o.add_component<CircleCollider2D>().set_radius(r);
    return o;
  }
  // Frames here last 0.02 s, as long as one physics step, so step(50) is one second of simulation.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.run_frame(0.02);
  }
  // Where a ray straight down from high above x first meets something solid.
  float ground_at(float x) { return physics().raycast({x, 50}, {0, -1}, 100).point.y; }
};

// A floor of each shape, its top at y = 0 over x in [-2, 2]; a ball dropped on it comes to rest on top.
struct FloorCase {
  const char* name;
  // A plain function pointer is enough because the lambdas below capture nothing.
  void (*build)(GameObject&);
  std::vector<float> probes = {-1.5f, 1.5f};  // x where the top must be at 0
};

class PhysicsFloorShape : public PhysicsCollider, public ::testing::WithParamInterface<FloorCase> {};

TEST_P(PhysicsFloorShape, StopsAFallingBallOnItsTop) {
  GameObject& floor = world.create("Floor");
  GetParam().build(floor);
  // Dropped a little off centre, so it does not depend on landing exactly on a shape's middle or
  // on the vertex at x = 0 in the edge case.
  GameObject& b = ball({0.3f, 3});
  // Three seconds, far more than the roughly 0.75 s the fall takes, so the ball has time to
  // settle.
  step(150);
  EXPECT_NEAR(b.transform().position().y, 0.2f, 0.03f);
  for (float x : GetParam().probes) EXPECT_NEAR(ground_at(x), 0, 0.02f) << x;
}

// The last argument turns a case's name into the test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsFloorShape,
    ::testing::Values(
        FloorCase{"Box",
                  [](GameObject& o) {
                    // Centre at -0.5 plus half the height of 1 puts the top at 0.
                    o.transform().set_position({0, -0.5f, 0});
                    o.add_component<BoxCollider2D>().set_size({4, 1});
                  }},
        FloorCase{"ScaledBoxWithOffset",
                  [](GameObject& o) {
                    // Scale applies to both size and offset: the box becomes 4 by 1 and its centre
                    // moves to (0, -0.5), so the top is at 0 and it spans [-2, 2].
                    o.transform().set_local_scale({2, 0.5f, 1});
                    auto& c = o.add_component<BoxCollider2D>();
                    c.set_size({2, 2});
                    c.set_offset({0, -1});
                  }},
        FloorCase{"RotatedBox",
                  [](GameObject& o) {
                    o.transform().set_position({0, -0.5f, 0});
                    // The quarter turn swaps the sides: 1 by 4 becomes 4 wide and 1 tall. Without
                    // the rotation, the probes at -1.5 and 1.5 would miss it.
                    o.transform().set_euler({0, 0, 90});
                    o.add_component<BoxCollider2D>().set_size({1, 4});
                  }},
        FloorCase{
            "MirroredPolygon",
            [](GameObject& o) {
              // A y turn of 180 mirrors x: drawn over [-1.6, 3], it lies over [-3, 1.6].
              o.transform().set_euler({0, 180, 0});
              // The extra probe at x = -2.8 is what proves the mirroring, since the outline as
              // drawn ends at -1.6. Mirroring also reverses the winding of the points.
              o.add_component<PolygonCollider2D>().set_points({{-1.6f, -1}, {3, -1}, {3, 0}, {-1.6f, 0}});
            },
            {-1.5f, 1.5f, -2.8f}},
        FloorCase{"ConcavePolygon",
                  [](GameObject& o) {
                    // A U: the ball lands in the notch, whose floor is at 0; the rims stand higher.
                    o.add_component<PolygonCollider2D>().set_points(
                        {{-3, -1}, {3, -1}, {3, 1}, {2, 1}, {2, 0}, {-2, 0}, {-2, 1}, {-3, 1}});
                  }},
        FloorCase{"Edge",
                  [](GameObject& o) {
                    // An edge has no area, only two joined segments along y = 0, yet it must hold
                    // the ball just as the solid shapes do.
                    o.add_component<EdgeCollider2D>().set_points({{-2, 0}, {0, 0}, {2, 0}});
                  }},
        FloorCase{"Capsule",
                  [](GameObject& o) {
                    o.transform().set_position({0, -0.5f, 0});
                    auto& c = o.add_component<CapsuleCollider2D>();
                    // Lying down, a 6 by 1 capsule has end caps of radius 0.5, so its top is flat
                    // from -2.5 to 2.5 and covers both probes.
                    c.set_direction(CapsuleDirection::Horizontal);
                    c.set_size({6, 1});
                  }},
        FloorCase{"Circle",
                  [](GameObject& o) {
                    // The top of the circle is at -20 + 20 = 0, but it curves away: about 0.002 at
                    // x = 0.3 and 0.056 at x = 1.5. The usual probes would exceed the 0.02
                    // tolerance, so this case uses nearer ones.
                    o.transform().set_position({0, -20, 0});
                    o.add_component<CircleCollider2D>().set_radius(20);
                  },
                  {-0.3f, 0.3f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsCollider, ScaleZeroStopsCollidingAndScaleOneBringsItBack) {
  GameObject& floor = world.create("Floor");
  floor.transform().set_position({0, -0.5f, 0});
  auto& box = floor.add_component<BoxCollider2D>();
  box.set_size({4, 1});
  // Set after the collider exists, so this covers a live shape being taken away, not just one that
  // was never built.
  floor.transform().set_local_scale({0, 0, 0});
  GameObject& b = ball({0, 1});
  // 0.8 s of free fall is about 3.1 units, which takes the ball from 1 to about -2, well below the
  // floor.
  step(40);
  EXPECT_EQ(box.fixture_count(), 0);
  EXPECT_LT(b.transform().position().y, -1);  // fell through

  floor.transform().set_local_scale({1, 1, 1});
  b.transform().set_position({0, 1, 0});
  // The ball is still moving down at nearly 8 units per second from its fall, and moving its
  // transform is not relied on to stop it.
  b.get_component<Rigidbody2D>()->set_velocity({});
  step(60);
  EXPECT_EQ(box.fixture_count(), 1);
  EXPECT_NEAR(b.transform().position().y, 0.2f, 0.03f);
}

TEST_F(PhysicsCollider, ABodyScaledToZeroKeepsFallingWithoutColliding) {
  GameObject& floor = world.create("Floor");
  floor.transform().set_position({0, -0.5f, 0});
  floor.add_component<BoxCollider2D>().set_size({4, 1});
  GameObject& b = ball({0, 1});
  // Only the collider loses its shape. The body must stay in the simulation, so the object still
  // falls past where the floor would have stopped it.
  b.transform().set_local_scale({0, 0, 1});  // "used up": hidden by scale, still alive
  step(40);
  EXPECT_EQ(b.get_component<CircleCollider2D>()->fixture_count(), 0);
  EXPECT_LT(b.transform().position().y, -1);
}

struct DegenerateCase {
  const char* name;
  void (*build)(GameObject&);
};

class PhysicsDegenerateShape : public PhysicsCollider,
                               public ::testing::WithParamInterface<DegenerateCase> {};

// Builds shapes with no usable area or length and expects them to yield no fixtures, without an
// error and without anything for a ray to hit.
TEST_P(PhysicsDegenerateShape, NeverReachesBox2D) {
  GameObject& o = world.create("Odd");
  o.add_component<Rigidbody2D>();
  GetParam().build(o);
  step(5);
  // Loops over the colliders because some cases put two on the same object.
  for (auto* c : o.get_components<Collider2D>()) EXPECT_EQ(c->fixture_count(), 0);
  EXPECT_FALSE(physics().raycast({-5, 0}, {1, 0}, 10));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsDegenerateShape,
    ::testing::Values(
        DegenerateCase{"FlatBox",
                       [](GameObject& o) {
                         o.add_component<BoxCollider2D>().set_size({2, 0});
                       }},
        DegenerateCase{"ZeroRadius",
                       [](GameObject& o) { o.add_component<CircleCollider2D>().set_radius(0); }},
        DegenerateCase{"XScaleZero",
                       [](GameObject& o) {
                         // An x scale of 0 flattens shapes that are otherwise valid, so the check
                         // has to be made on the scaled shape and not on the sizes as set.
                         o.transform().set_local_scale({0, 1, 1});
                         o.add_component<BoxCollider2D>();
                         o.add_component<PolygonCollider2D>().set_points({{0, 0}, {1, 0}, {0, 1}});
                       }},
        DegenerateCase{"CollinearPolygon",
                       [](GameObject& o) {
                         // Four distinct points, so counting points is not enough to reject it:
                         // they lie on one line and enclose no area.
                         o.add_component<PolygonCollider2D>().set_points({{-1, 0}, {0, 0}, {1, 0}, {2, 0}});
                       }},
        DegenerateCase{"RepeatedPoints",
                       [](GameObject& o) {
                         // The third point is only 0.001 from the other two, so an exact
                         // comparison would not see it as a repeat.
                         o.add_component<PolygonCollider2D>().set_points({{1, 1}, {1, 1}, {1.001f, 1}});
                         o.add_component<EdgeCollider2D>().set_points({{2, 2}, {2, 2}});
                       }},
        DegenerateCase{"NotFinite",
                       [](GameObject& o) {
                         // A NaN compares false with everything, so ordinary range or distance
                         // checks written the wrong way round would let it through.
                         o.add_component<PolygonCollider2D>().set_points({{0, 0}, {NAN, 0}, {0, 1}});
                       }},
        DegenerateCase{"EmptyPolygon", [](GameObject& o) { o.add_component<PolygonCollider2D>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes that reach Box2D at run time through scales and offsets, past what its float sums hold.
struct FarCase {
  const char* name;
  // Receives the parent too, because a collider's final size is the product of the scales up the
  // tree.
  void (*build)(GameObject& body, GameObject& parent);
  bool kept;  // the collider still collides
};

class PhysicsFarShape : public PhysicsCollider, public ::testing::WithParamInterface<FarCase> {};

// Puts an extreme collider on a body, then runs contacts, constraint and mass changes and a move
// on it. The oversized shape has to be left out while the bodies keep finite positions.
TEST_P(PhysicsFarShape, IsLeftOutAndTheBodyLivesOn) {
  GameObject& parent = world.create("Holder");
  GameObject& o = world.create("Far", &parent);
  auto& body = o.add_component<Rigidbody2D>();
  GetParam().build(o, parent);
  GameObject& falling = ball({0.3f, 3});  // a moving body about the far pieces, for Box2D's time of impact
  step(20);
  // What a crush does to a zombie's body: constraints and mass changed with the pieces in place.
  body.set_constraints(RigidbodyConstraints::FreezeAll);
  step(2);
  body.set_constraints(RigidbodyConstraints::None);
  body.set_mass(5);
  o.transform().set_position({1, 2, 0});
  step(20);
  int fixtures = 0;
  // Summed over the colliders, so a case with two of them counts as kept when at least one still
  // has a fixture.
  for (auto* c : o.get_components<Collider2D>()) fixtures += c->fixture_count();
  EXPECT_EQ(fixtures > 0, GetParam().kept);
  // Overflow in the solver would show up as infinity or NaN, which can spread from one body to
  // others it meets, so the falling ball is checked as well.
  EXPECT_TRUE(std::isfinite(falling.transform().position().y));
  EXPECT_TRUE(std::isfinite(body.position().x) && std::isfinite(body.position().y));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsFarShape,
    ::testing::Values(FarCase{"BodyScaledHuge",
                              [](GameObject& o, GameObject&) {
                                // The radius becomes 0.5 * 1e20 = 5e19, whose square, 2.5e39, is
                                // past the float maximum of about 3.4e38.
                                o.transform().set_local_scale({1e20f, 1e20f, 1});
                                o.add_component<CircleCollider2D>().set_radius(0.5f);
                              },
                              false},
                      FarCase{"HugeRadius",
                              [](GameObject& o, GameObject&) {
                                // Here the size comes from the collider itself with no scale
                                // involved; 1e20 squared is 1e40, also beyond a float.
                                o.add_component<CircleCollider2D>().set_radius(1e20f);
                              },
                              false},
                      FarCase{"WideStaticWall",
                              [](GameObject& o, GameObject& parent) {
                                // A static body has no use for mass, so this shows that the size
                                // limit does not depend on the body being dynamic.
                                o.get_component<Rigidbody2D>()->set_body_type(BodyType::Static);
                                parent.transform().set_local_scale({1e19f, 1.8f, 1});
                                o.add_component<BoxCollider2D>();
                              },
                              false},
                      FarCase{"ScalesThatAreEachFine",
                              [](GameObject& o, GameObject& parent) {
                                // No single number goes above 1000, but together they give a box
                                // 1000 * 1000 * 1000 = 1e9 units wide, so the limit must be
                                // applied to the product.
                                parent.transform().set_local_scale({1000, 1000, 1});
                                o.transform().set_local_scale({1000, 1000, 1});
                                o.add_component<BoxCollider2D>().set_size({1000, 1000});
                              },
                              false},
                      FarCase{"SmallPieceFarFromItsBody",
                              [](GameObject& o, GameObject&) {
                                auto& c = o.add_component<CircleCollider2D>();
                                c.set_radius(0.003f);
                                // About 1400 units from the body's origin and only 0.003 in
                                // radius, which strains float precision rather than range. The
                                // tiny box stays at the origin.
                                c.set_offset({999, -999});
                                o.add_component<BoxCollider2D>().set_size({0.01f, 0.01f});
                              },
                              true},
                      FarCase{"LargeButWithinReach",
                              [](GameObject& o, GameObject& parent) {
                                parent.transform().set_local_scale({100, 100, 1});
                                // 900 * 100 = 90000 units wide and 0.5 * 100 = 50 tall: big, but
                                // still accepted. Auto mass then has to be worked out from this
                                // shape.
                                o.add_component<BoxCollider2D>().set_size({900, 0.5f});
                                o.get_component<Rigidbody2D>()->set_use_auto_mass(true);
                              },
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsCollider, ASelfCrossingOutlineFallsBackToItsHull) {
  GameObject& o = world.create("Bow");
  auto& c = o.add_component<PolygonCollider2D>();
  c.set_points({{-1, -1}, {1, 1}, {1, -1}, {-1, 1}});  // a bow tie
  step();
  EXPECT_EQ(c.fixture_count(), 1);
  // At x = 0 the bow tie itself is only the crossing point at y = 0. A hit at y = 1 shows that the
  // collider is the full square around the four corners.
  EXPECT_NEAR(physics().raycast({0, 5}, {0, -1}, 10).point.y, 1, 0.02f);
}

TEST_F(PhysicsCollider, AManyCorneredConvexOutlineIsSplitIntoBox2DSizedPieces) {
  GameObject& o = world.create("Wheel");
  std::vector<Vec2> ring;
  for (int i = 0; i < 20; ++i) {
    // The corners run counter-clockwise on a circle of radius 1, 18 degrees apart.
    float a = 2 * kPi * static_cast<float>(i) / 20;
    ring.push_back({std::cos(a), std::sin(a)});
  }
  auto& c = o.add_component<PolygonCollider2D>();
  c.set_points(ring);
  step();
  // A piece of 8 corners holds 6 fan triangles, so 18 triangles make 3 pieces.
  EXPECT_EQ(c.fixture_count(), 3);  // a fan of 18 triangles in pieces of at most 8 corners
  for (float angle : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) {
    Vec2 from{5 * std::cos(angle), 5 * std::sin(angle)};
    RaycastHit hit = physics().raycast(from, -from, 10);
    ASSERT_TRUE(hit) << angle;
    // The sides of a 20-cornered ring dip to cos(9 degrees) = 0.988 from the centre, so the
    // tolerance of 0.02 covers corners and sides alike. A gap between pieces would let the ray go
    // deeper.
    EXPECT_NEAR(hit.point.length(), 1, 0.02f) << angle;
  }
}

TEST_F(PhysicsCollider, BelongsToTheNearestParentBodyAndFollowsReparenting) {
  GameObject& cart = world.create("Cart");
  Rigidbody2D& cart_body = cart.add_component<Rigidbody2D>();
  // Without gravity the cart moves only by the velocity set below, which keeps the expected
  // positions simple.
  cart_body.set_gravity_scale(0);
  // Has no body of its own, so the search for the hand's body must go past it up to the cart.
  GameObject& arm = world.create("Arm", &cart);
  GameObject& hand = world.create("Hand", &arm);
  hand.transform().set_local_position({1, 0, 0});
  auto& grip = hand.add_component<CircleCollider2D>();
  grip.set_radius(0.1f);
  step();
  EXPECT_EQ(grip.attached_rigidbody(), &cart_body);
  cart_body.set_velocity({1, 0});
  step(50);
  // The hand starts at x = 1 and moves 1 unit in 50 steps; less its radius of 0.1, the left edge
  // is at 1.9.
  EXPECT_NEAR(physics().raycast({-5, 0}, {1, 0}, 20).point.x, 1.9f, 0.01f);  // moved one unit with the cart

  hand.set_parent(nullptr, true);  // let go: static where it is
  step();
  EXPECT_EQ(grip.attached_rigidbody(), nullptr);
  step(50);
  EXPECT_NEAR(physics().raycast({-5, 0}, {1, 0}, 20).point.x, 1.9f, 0.01f);
  // One second before letting go, one step of 0.02 s and one more second give 2.02, so the cart
  // kept moving while the grip stayed behind.
  EXPECT_NEAR(cart.transform().position().x, 2.02f, 0.01f);
}

TEST_F(PhysicsCollider, MovingAChildColliderReshapesItsBodysFixture) {
  GameObject& cart = world.create("Cart");
  // A kinematic body does not fall, so the ray along y = 0 keeps meeting the flag.
  cart.add_component<Rigidbody2D>().set_body_type(BodyType::Kinematic);
  GameObject& flag = world.create("Flag", &cart);
  auto& c = flag.add_component<BoxCollider2D>();
  c.set_size({0.2f, 0.2f});
  step();
  flag.transform().set_local_position({3, 0, 0});
  // No step runs between the move and the ray, so the query itself must see the new place: 3 - 0.1
  // = 2.9. The resize below is checked the same way: 3 - 0.5 = 2.5.
  EXPECT_NEAR(physics().raycast({-5, 0}, {1, 0}, 20).point.x, 2.9f, 1e-3f);
  c.set_size({1, 1});
  EXPECT_NEAR(physics().raycast({-5, 0}, {1, 0}, 20).point.x, 2.5f, 1e-3f);
}

TEST_F(PhysicsCollider, DisablingAColliderLetsThingsThroughUntilItIsEnabledAgain) {
  GameObject& floor = world.create("Floor");
  floor.transform().set_position({0, -0.5f, 0});
  auto& box = floor.add_component<BoxCollider2D>();
  box.set_size({4, 1});
  // Neither this switch nor the one back on is followed by a step before its raycast, so both must
  // take effect for queries at once.
  box.set_enabled(false);
  EXPECT_FALSE(physics().raycast({0, 5}, {0, -1}, 10));
  box.set_enabled(true);
  EXPECT_TRUE(physics().raycast({0, 5}, {0, -1}, 10));
  GameObject& b = ball({0, 1});
  step(60);
  EXPECT_NEAR(b.transform().position().y, 0.2f, 0.03f);
}

TEST_F(PhysicsCollider, BouncinessAndFrictionComeFromTheColliders) {
  GameObject& floor = world.create("Floor");
  floor.transform().set_position({0, -0.5f, 0});
  // 40 units wide, from -20 to 20, to keep both sliders on the floor for the whole run.
  floor.add_component<BoxCollider2D>().set_size({40, 1});
  GameObject& bouncy = ball({-5, 2});
  bouncy.get_component<Collider2D>()->set_bounciness(1);
  GameObject& dull = ball({-3, 2});
  // Makes a box that already touches the floor, its centre at half its height, sliding right at 4
  // units per second. Only the friction differs between the two.
  auto slider = [&](float x, float friction) -> GameObject& {
    GameObject& o = world.create("Slider");
    o.transform().set_position({x, 0.25f, 0});
    o.add_component<Rigidbody2D>().set_velocity({4, 0});
    auto& c = o.add_component<BoxCollider2D>();
    c.set_size({0.5f, 0.5f});
    c.set_friction(friction);
    return o;
  };
  GameObject& slick = slider(0, 0);
  // Starts at x = 10, out of reach of the slick one, which covers only 4 * 1.2 = 4.8 units in the
  // 60 steps.
  GameObject& rough = slider(10, 1);
  float top_after_bounce = 0;
  for (int i = 0; i < 60; ++i) {
    step();
    // The first fall takes about 30 steps, so looking only after step 40 leaves out the drop
    // height and measures the rebound alone.
    if (i > 40) top_after_bounce = std::max(top_after_bounce, bouncy.transform().position().y);
  }
  EXPECT_GT(top_after_bounce, 1.5f);
  EXPECT_NEAR(dull.transform().position().y, 0.2f, 0.03f);
  EXPECT_NEAR(slick.get_component<Rigidbody2D>()->velocity().x, 4, 0.01f);
  EXPECT_NEAR(rough.get_component<Rigidbody2D>()->velocity().x, 0, 0.01f);
}

// --- data

TemplateData parse(const std::string& text, const std::string& file = "test/physics.json") {
  // The file name fills both leading fields, so errors raised while building can quote it.
  // Malformed JSON throws from nlohmann's parser here, before a builder sees it.
  return TemplateData{file, file, nlohmann::json::parse(text)};
}

const char* kZombieTree = R"({
  "name": "Zombie", "tag": "Zombie_1", "layer": 8, "position": [0, 3, 0],
  "children": [
    { "name": "Body", "position": [0, 0, 0],
      "components": [
        { "type": "Rigidbody2D", "bodyType": "dynamic", "mass": 2, "gravityScale": 1,
          "constraints": "freezeRotation" },
        { "type": "BoxCollider2D", "size": [0.6, 0.9], "friction": 0.2, "density": 3 } ] },
    { "name": "Leg 1", "position": [0, -0.7, 0],
      "components": [
        { "type": "Rigidbody2D", "angularDrag": 0.5, "collisionDetection": "continuous" },
        { "type": "CapsuleCollider2D", "size": [0.2, 0.5], "enabled": false },
        { "type": "BoxCollider2D", "size": [0.2, 0.5], "isTrigger": true },
        { "type": "HingeJoint2D", "connectedBody": "../Body", "anchor": [0, 0.25],
          "useLimits": true, "lowerAngle": -20, "upperAngle": 20 } ] } ] })";

TEST_F(PhysicsCollider, AZombieTreeFromDataHasItsBodiesCollidersAndHinge) {
  GameObject& z = TreeBuilder(world).build(parse(kZombieTree), nullptr);
  GameObject& torso = *z.find("Body");
  GameObject& leg = *z.find("Leg 1");
  Rigidbody2D& rb = *torso.get_component<Rigidbody2D>();
  EXPECT_EQ(rb.body_type(), BodyType::Dynamic);
  EXPECT_FLOAT_EQ(rb.mass(), 2);
  EXPECT_EQ(rb.constraints(), RigidbodyConstraints::FreezeRotation);
  auto* box = torso.get_component<BoxCollider2D>();
  EXPECT_EQ(box->size(), (Vec2{0.6f, 0.9f}));
  EXPECT_FLOAT_EQ(box->friction(), 0.2f);
  EXPECT_FLOAT_EQ(box->density(), 3);
  Rigidbody2D& leg_body = *leg.get_component<Rigidbody2D>();
  EXPECT_EQ(leg_body.collision_detection(), CollisionDetection::Continuous);
  EXPECT_FALSE(leg.get_component<CapsuleCollider2D>()->enabled());
  EXPECT_TRUE(leg.get_component<BoxCollider2D>()->is_trigger());
  HingeJoint2D& hinge = *leg.get_component<HingeJoint2D>();
  // Compared by address: the path in the data must have become a reference to this very body.
  EXPECT_EQ(hinge.connected_body(), &rb);
  step();
  // Checked after a step, because the data only describes the joint and the simulation has to have
  // made it.
  EXPECT_TRUE(hinge.is_joined());
  step(60);
  // The leg hangs from the torso as both fall: the hinge points stay together.
  Vec3 on_leg = leg.transform().transform_point({0, 0.25f, 0});
  // The data gives no connected anchor, so this one was derived from the leg's own anchor and how
  // the two bodies stood. It is in the torso's space and must map to the same world point.
  Vec3 on_torso = torso.transform().transform_point(Vec3{hinge.connected_anchor(), 0});
  EXPECT_NEAR(on_leg.x, on_torso.x, 0.01f);
  EXPECT_NEAR(on_leg.y, on_torso.y, 0.01f);
  EXPECT_LT(torso.transform().position().y, 0);
}

TEST_F(PhysicsCollider, AnInstantiatedCopyCarriesTheFieldsAndItsOwnBodies) {
  GameObject& original = TreeBuilder(world).build(parse(kZombieTree), nullptr);
  // Lets the original's bodies and joint come to life first, so the copy is made from a running
  // object and must not share them.
  step();
  GameObject& copy = instantiate(Prefab(original), {5, 3, 0}, Quat{});
  step();
  GameObject& leg = *copy.find("Leg 1");
  HingeJoint2D& hinge = *leg.get_component<HingeJoint2D>();
  // The reference must point into the copy. A plain field copy would leave the new leg hinged to
  // the original's torso.
  EXPECT_EQ(hinge.connected_body(), copy.find("Body")->get_component<Rigidbody2D>());
  EXPECT_TRUE(hinge.is_joined());
  EXPECT_FLOAT_EQ(copy.find("Body")->get_component<Rigidbody2D>()->mass(), 2);
  // Falling changes only y, so x still shows that the copy's body was created at the requested
  // place and not at the original's.
  EXPECT_NEAR(copy.find("Body")->get_component<Rigidbody2D>()->position().x, 5, 1e-4);
}

TEST_F(PhysicsCollider, ASceneFileSetsGravityAndTheNextSceneGetsTheDefaultBack) {
  // Builds something only for "Moon". "Earth" stays empty and sets no gravity, so the value read
  // after it can only come from the reset between scenes.
  world.set_scene_builder([](World& w, const std::string& name) {
    if (name == "Moon")
      TreeBuilder(w).build_scene(
          parse(R"({ "name": "Moon", "gravity": [0, -1.6], "objects": [] })", "Moon.json"));
  });
  world.load_scene_now("Moon");
  EXPECT_EQ(physics().gravity(), (Vec2{0, -1.6f}));
  world.load_scene_now("Earth");
  EXPECT_EQ(physics().gravity(), (Vec2{0, -9.81f}));
}

struct BadDataCase {
  const char* name;
  // JSON text of a component array, spliced into an object named "Crate" below.
  const char* components;
  // A fragment that must appear in the error, usually the path to the bad value.
  const char* message;
};

class PhysicsBadData : public PhysicsCollider, public ::testing::WithParamInterface<BadDataCase> {};

TEST_P(PhysicsBadData, NamesTheFileAndFieldAndBuildsNothing) {
  std::string text = std::string(R"({ "name": "Crate", "components": )") + GetParam().components + " }";
  try {
    TreeBuilder(world).build(parse(text, "levels/Level 3.json"), nullptr);
    // Reached only if the build returned normally, which would mean that the bad data was
    // accepted.
    FAIL() << "no error";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("levels/Level 3.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
  // Destruction waits for the end of a frame, so a half-built Crate may need this step to
  // disappear before the lookup.
  step();
  EXPECT_EQ(world.find_by_name("Crate"), nullptr);
}

// Paths count from 0 and go down to the single value: "/components/0/points/2/1" is the y of the
// third point. The number in a message is the parsed value, so 5e3 in the data reads as 5000.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsBadData,
    ::testing::Values(
        BadDataCase{"BodyType", R"([{ "type": "Rigidbody2D", "bodyType": "floating" }])",
                    "/components/0/bodyType"},
        BadDataCase{"Size", R"([{ "type": "BoxCollider2D", "size": [1] }])", "/components/0/size"},
        BadDataCase{"Field", R"([{ "type": "CircleCollider2D", "radiuss": 1 }])", "radiuss"},
        BadDataCase{"Points", R"([{ "type": "PolygonCollider2D", "points": [[0, 0], "x"] }])",
                    "/components/0/points/1"},
        BadDataCase{"Constraints", R"([{ "type": "Rigidbody2D", "constraints": 9 }])",
                    "/components/0/constraints"},
        // Sizes Box2D's sums cannot hold.
        BadDataCase{"HugeRadius", R"([{ "type": "CircleCollider2D", "radius": 1e20 }])",
                    "at /components/0/radius: the number 1e+20 is out of range"},
        BadDataCase{"HugeBox", R"([{ "type": "BoxCollider2D", "size": [1e19, 1.8] }])",
                    "at /components/0/size/0: the number 1e+19 is out of range"},
        BadDataCase{"HugeCapsule", R"([{ "type": "CapsuleCollider2D", "size": [1, 1001] }])",
                    "at /components/0/size/1: the number 1001 is out of range"},
        BadDataCase{"FarOutline",
                    R"([{ "type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [0, 5e3]] }])",
                    "at /components/0/points/2/1: the number 5000 is out of range"},
        BadDataCase{"FarOffset", R"([{ "type": "EdgeCollider2D", "offset": [-1e4, 0] }])",
                    "at /components/0/offset/0:"},
        BadDataCase{"HeavyBody", R"([{ "type": "Rigidbody2D", "mass": 1e30 }])",
                    "at /components/0/mass: the number 1e+30 is out of range"},
        BadDataCase{"DenseCollider", R"([{ "type": "BoxCollider2D", "density": 1e9 }])",
                    "at /components/0/density:"},
        BadDataCase{"StrongGravity", R"([{ "type": "Rigidbody2D", "gravityScale": -5e3 }])",
                    "at /components/0/gravityScale:"},
        BadDataCase{"FarAnchor", R"([{ "type": "HingeJoint2D", "anchor": [1e7, 0] }])",
                    "at /components/0/anchor/0:"}),
    [](const auto& info) { return std::string(info.param.name); });

// A mass of -3 is replaced by 1 and the build goes on, unlike the 1e30 above, which is refused
// with an error.
TEST_F(PhysicsCollider, ANonPositiveMassFromDataFallsBackToOne) {
  GameObject& o = TreeBuilder(world).build(
      parse(R"({ "name": "Odd", "components": [{ "type": "Rigidbody2D", "mass": -3 }] })"), nullptr);
  EXPECT_FLOAT_EQ(o.get_component<Rigidbody2D>()->mass(), 1);
}

}  // namespace
