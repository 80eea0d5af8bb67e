// Bodies: falling and resting, one-step forces, body types changed at run time, bodies added at run
// time, constraints, continuous collision for bullet-speed bodies, nested bodies and determinism.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/object/behaviour.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/circle_collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/hinge_joint_2d.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace {

using namespace engine;

// Equal to the physics step, so one run_frame(kStep) advances the simulation by one step and
// counts of frames can be read as counts of steps.
constexpr double kStep = 0.02;

// Counts contact hooks and runs an optional action on a solid begin.
struct Probe : Behaviour {
  int begins = 0, ends = 0, trigger_begins = 0, trigger_ends = 0;
  std::vector<Contact> contacts;
  // Both actions may stay empty and are tested before the call, since calling an empty
  // std::function throws. This one runs after begins and contacts are updated.
  std::function<void(const Contact&)> on_begin;
  std::function<void()> on_step;
  void on_collision_begin(const Contact& c) override {
    ++begins;
    contacts.push_back(c);
    if (on_begin) on_begin(c);
  }
  void on_collision_end(const Contact&) override { ++ends; }
  void on_trigger_begin(const Contact&) override { ++trigger_begins; }
  void on_trigger_end(const Contact&) override { ++trigger_ends; }
  void on_physics_step() override {
    if (on_step) on_step();
  }
};

class Scene {
 public:
  World world;
  PhysicsWorld& physics() { return world.system<PhysicsWorld>(); }

  // Without a body the object is a bare collider: it can be hit but doesn't fall, and contacts
  // report a null other_body for it. body() must not be called on it then, as that dereferences
  // the missing component.
  GameObject& box(const std::string& name, Vec2 at, Vec2 size, std::optional<BodyType> body = std::nullopt) {
    GameObject& o = world.create(name);
    o.transform().set_position({at, 0});
    if (body) o.add_component<Rigidbody2D>().set_body_type(*body);
    o.add_component<BoxCollider2D>().set_size(size);
    return o;
  }
  // The default differs from box(): a ball is Dynamic unless told otherwise, and needs an explicit
  // nullopt to be a bare collider.
  GameObject& ball(const std::string& name, Vec2 at, float radius,
                   std::optional<BodyType> body = BodyType::Dynamic) {
    GameObject& o = world.create(name);
    o.transform().set_position({at, 0});
    if (body) o.add_component<Rigidbody2D>().set_body_type(*body);
    o.add_component<CircleCollider2D>().set_radius(radius);
    return o;
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.run_frame(kStep);
  }
};

Vec2 pos(GameObject& o) {
  return o.transform().position().xy();
}
Rigidbody2D& body(GameObject& o) {
  return *o.get_component<Rigidbody2D>();
}

// The floor's top is at 0.5 and the crate is 1 high, so it rests with its centre at 1.0. Dropping
// 2 units takes about 0.64 s; the 150 steps are 3 s and leave time to settle and fall asleep. A
// begin count of 1 means resting contact isn't reported anew.
TEST(PhysicsBody, FallingBoxReportsOneBeginAndComesToRest) {
  Scene s;
  GameObject& floor = s.box("Floor", {0, 0}, {10, 1});
  GameObject& crate = s.box("Crate", {0, 3}, {1, 1}, BodyType::Dynamic);
  Probe& on_crate = crate.add_component<Probe>();
  Probe& on_floor = floor.add_component<Probe>();
  s.step(150);

  EXPECT_EQ(on_crate.begins, 1);
  EXPECT_EQ(on_crate.ends, 0);
  EXPECT_EQ(on_floor.begins, 1);
  ASSERT_EQ(on_crate.contacts.size(), 1u);
  const Contact& c = on_crate.contacts[0];
  EXPECT_EQ(c.other_object, &floor);
  // The floor has a collider but no Rigidbody2D. other_body is then null, while
  // other_body_object() still yields the object that was hit.
  EXPECT_EQ(c.other_body, nullptr);
  EXPECT_EQ(&c.other_body_object(), &floor);
  EXPECT_EQ(c.body, &body(crate));
  EXPECT_FALSE(c.trigger);
  EXPECT_NEAR(c.normal.x, 0, 1e-5);
  EXPECT_NEAR(c.normal.y, 1, 1e-5);  // from the floor towards the crate
  // The normal points towards whoever receives the contact, hence the opposite sign on the floor's
  // side.
  EXPECT_NEAR(on_floor.contacts[0].normal.y, -1, 1e-5);
  ASSERT_GE(c.point_count, 1);
  EXPECT_NEAR(c.point().y, 0.5, 0.05);

  EXPECT_NEAR(pos(crate).y, 1.0, 0.02);
  EXPECT_LT(body(crate).velocity().length(), 1e-3);
  EXPECT_FALSE(body(crate).is_awake());  // came to rest and sleeps
}

struct ForceCase {
  const char* name;
  float mass;
  Vec2 force;
};

class PhysicsForce : public ::testing::TestWithParam<ForceCase> {};

TEST_P(PhysicsForce, ActsForExactlyOneStep) {
  const ForceCase& fc = GetParam();
  Scene s;
  s.physics().set_gravity({0, 0});
  GameObject& puck = s.ball("Puck", {0, 0}, 0.25f);
  Rigidbody2D& rb = body(puck);
  rb.set_mass(fc.mass);
  EXPECT_FLOAT_EQ(rb.mass(), fc.mass);
  rb.add_force(fc.force);
  s.step();
  // Force times step over mass: the heavy case gives -40 * 0.02 / 2.5 = -0.32. Were the force kept
  // for the three further steps, the speed would reach -1.28.
  Vec2 expected = fc.force * static_cast<float>(kStep) / fc.mass;
  EXPECT_NEAR(rb.velocity().x, expected.x, 1e-5f);
  EXPECT_NEAR(rb.velocity().y, expected.y, 1e-5f);
  s.step(3);
  EXPECT_NEAR(rb.velocity().x, expected.x, 1e-5f);  // gone after its step
  EXPECT_NEAR(rb.velocity().y, expected.y, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsForce,
                         ::testing::Values(ForceCase{"unit", 1, {10, 0}}, ForceCase{"heavy", 2.5f, {0, -40}},
                                           ForceCase{"light", 0.2f, {3, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsBody, ForceFromPhysicsStepHookActsInThatStepAndOffCentreForceTurns) {
  Scene s;
  GameObject& puck = s.box("Puck", {0, 0}, {1, 1}, BodyType::Dynamic);
  Rigidbody2D& rb = body(puck);
  rb.set_gravity_scale(0);
  Probe& p = puck.add_component<Probe>();
  int steps = 0;
  p.on_step = [&] {
    // The point is in world space, half a unit right of the centre, so the upward push also gives
    // a torque of 0.5 * 50 = 25. The counter limits it to one step; at the default mass of 1 the
    // speed becomes 50 * 0.02 = 1.
    if (steps++ == 0) rb.add_force_at({0, 50}, {0.5f, 0});
  };
  s.step();  // first frame: start hooks, then the step with the force
  EXPECT_NEAR(rb.velocity().y, 50 * kStep, 1e-5);
  EXPECT_GT(rb.angular_velocity(), 0);  // pushed up on the right: turns counter-clockwise
  float spin = rb.angular_velocity();
  s.step();
  EXPECT_NEAR(rb.angular_velocity(), spin, 0.1f * spin);  // only drag slows it
  EXPECT_NEAR(rb.velocity().y, 50 * kStep, 1e-5);
}

TEST(PhysicsBody, GravityScaleAndWorldGravity) {
  Scene s;
  EXPECT_EQ(s.physics().gravity(), (Vec2{0, -9.81f}));
  GameObject& a = s.ball("A", {0, 10}, 0.2f);
  GameObject& b = s.ball("B", {5, 10}, 0.2f);
  body(b).set_gravity_scale(0);
  s.step(10);
  // Speed gained is gravity times time: 9.81 * 0.2 s = 1.962. B, with scale 0, must not drift at
  // all, hence the exact comparison.
  EXPECT_NEAR(body(a).velocity().y, -9.81 * 10 * kStep, 1e-3);
  EXPECT_EQ(pos(b).y, 10);
  s.physics().set_gravity({2, 0});
  s.step(10);
  EXPECT_NEAR(body(a).velocity().x, 2 * 10 * kStep, 1e-4);
}

TEST(PhysicsBody, TurningABodyDynamicInsideAHookWorksOnTheNextStep) {
  Scene s;
  GameObject& shelf = s.box("Shelf", {0, 2}, {2, 0.2f}, BodyType::Static);
  GameObject& ball = s.ball("Ball", {0, 4}, 0.2f);
  Probe& p = shelf.add_component<Probe>();
  // Changes the type while the contact is still being reported. body_type() shows the change once
  // that step is over, but movement starts with the following step.
  p.on_begin = [&](const Contact&) { body(shelf).set_body_type(BodyType::Dynamic); };
  // Bounds the wait to under 200 steps, so a contact that doesn't come fails the ASSERT instead of
  // hanging the test.
  int guard = 0;
  while (p.begins == 0 && ++guard < 200) s.step();
  ASSERT_EQ(p.begins, 1);
  EXPECT_EQ(body(shelf).body_type(), BodyType::Dynamic);
  EXPECT_EQ(pos(shelf).y, 2);  // the step that found the contact is over
  s.step(5);
  EXPECT_LT(pos(shelf).y, 2 - 0.01);
  EXPECT_LT(pos(ball).y, 4);
}

TEST(PhysicsBody, MakingAFallingBodyStaticInsideAHookStopsIt) {
  Scene s;
  s.box("Floor", {0, 0}, {10, 1});
  GameObject& piece = s.ball("Piece", {0, 3}, 0.2f);
  Probe& p = piece.add_component<Probe>();
  p.on_begin = [&](const Contact&) { body(piece).set_body_type(BodyType::Static); };
  s.step(100);
  EXPECT_GE(p.begins, 1);
  Vec2 at = pos(piece);
  // A pull in a new direction would shift a body that was merely resting; a static one must keep
  // its exact position and zero velocity.
  s.physics().set_gravity({3, 3});
  s.step(20);
  EXPECT_EQ(pos(piece), at);
  EXPECT_EQ(body(piece).velocity(), (Vec2{}));
}

TEST(PhysicsBody, ABodyAddedAtRunTimeTakesTheCollidersBelowIt) {
  Scene s;
  GameObject& gun = s.world.create("Gun");
  gun.transform().set_position({0, 5, 0});
  GameObject& barrel = s.world.create("Barrel", &gun);
  barrel.transform().set_local_position({0.5f, 0, 0});
  BoxCollider2D& col = barrel.add_component<BoxCollider2D>();
  col.set_size({1, 0.2f});
  s.step(5);
  EXPECT_EQ(col.attached_rigidbody(), nullptr);
  EXPECT_EQ(pos(gun).y, 5);

  Rigidbody2D& rb = gun.add_component<Rigidbody2D>();  // "give it a body": dynamic, default settings
  EXPECT_EQ(rb.body_type(), BodyType::Dynamic);
  // Already true before the next step: adding the body claims colliders further down the hierarchy
  // right away.
  EXPECT_EQ(col.attached_rigidbody(), &rb);
  EXPECT_FLOAT_EQ(rb.mass(), 1);
  s.step(10);
  EXPECT_LT(pos(gun).y, 5 - 0.1);
  EXPECT_NEAR(pos(barrel).x - pos(gun).x, 0.5f, 1e-4);  // the child rides along
  ASSERT_EQ(rb.attached_colliders().size(), 1u);
  EXPECT_EQ(rb.attached_colliders()[0], &col);
}

struct TunnelCase {
  const char* name;
  float speed;
  std::optional<BodyType> wall_body;
};

class PhysicsBullet : public ::testing::TestWithParam<TunnelCase> {};

// At 16.5 a step covers 0.33. The ball touches the wall while its centre is between 2.85 and 3.15,
// a span of 0.3, so checking positions at step ends alone could jump over it.
TEST_P(PhysicsBullet, HitsAThinWallInsteadOfPassingIt) {
  const TunnelCase& tc = GetParam();
  Scene s;
  s.physics().set_gravity({0, 0});
  GameObject& wall = s.box("Wall", {3, 0}, {0.2f, 4}, tc.wall_body);
  // Heavy against the bullet's default mass of 1, so the Dynamic wall is hardly pushed.
  if (tc.wall_body) body(wall).set_mass(50);
  GameObject& bullet = s.ball("Bullet", {0, 0.3f}, 0.05f);
  Rigidbody2D& rb = body(bullet);
  rb.set_collision_detection(CollisionDetection::Continuous);
  rb.set_velocity({tc.speed, 0});
  Probe& p = bullet.add_component<Probe>();
  for (int i = 0; i < 30; ++i) {
    s.step();
    EXPECT_LT(pos(bullet).x, pos(wall).x) << "step " << i;
  }
  ASSERT_EQ(p.begins, 1);
  EXPECT_EQ(p.contacts[0].other_object, &wall);
  EXPECT_NEAR(p.contacts[0].point().x, 3 - 0.1f, 0.05f);  // the wall's near face, where it stood
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsBullet,
                         ::testing::Values(TunnelCase{"StaticWall", 15, std::nullopt},
                                           TunnelCase{"StaticWallFast", 16.5f, std::nullopt},
                                           TunnelCase{"DynamicWall", 16.5f, BodyType::Dynamic},
                                           TunnelCase{"KinematicWall", 16.5f, BodyType::Kinematic}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConstraintCase {
  const char* name;
  RigidbodyConstraints constraints;
  bool moves_x, moves_y, turns;
};

class PhysicsConstraints : public ::testing::TestWithParam<ConstraintCase> {};

TEST_P(PhysicsConstraints, FreezeWhatTheySay) {
  const ConstraintCase& cc = GetParam();
  Scene s;
  GameObject& crate = s.box("Crate", {1, 5}, {1, 1}, BodyType::Dynamic);
  Rigidbody2D& rb = body(crate);
  rb.set_constraints(cc.constraints);
  rb.set_velocity({2, 0});
  for (int i = 0; i < 20; ++i) {
    // Upward 20 against a weight of 9.81 lifts the crate, and the point half a unit right of the
    // starting centre turns it. The sideways motion comes from the initial velocity of 2, which
    // makes 0.8 in 0.4 s.
    rb.add_force_at({0, 20}, {1.5f, 5});  // also a turn
    s.step();
  }
  Vec2 at = pos(crate);
  float angle = crate.transform().euler().z;
  EXPECT_EQ(std::abs(at.x - 1) > 0.05f, cc.moves_x) << at.x;
  EXPECT_EQ(std::abs(at.y - 5) > 0.05f, cc.moves_y) << at.y;
  // Angles are read as 0 to 360, so a slight clockwise turn shows up near 360. Both ends count as
  // unturned.
  EXPECT_EQ(angle > 0.5f && angle < 359.5f, cc.turns) << angle;
  // On a free axis this compares the value with itself and passes; on a frozen one it tightens the
  // limit from 0.05 to 0.01.
  EXPECT_NEAR(at.x, cc.moves_x ? at.x : 1, 0.01);
  EXPECT_NEAR(at.y, cc.moves_y ? at.y : 5, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsConstraints,
    ::testing::Values(ConstraintCase{"None", RigidbodyConstraints::None, true, true, true},
                      ConstraintCase{"X", RigidbodyConstraints::FreezePositionX, false, true, true},
                      ConstraintCase{"Y", RigidbodyConstraints::FreezePositionY, true, false, true},
                      ConstraintCase{"Position", RigidbodyConstraints::FreezePosition, false, false, true},
                      ConstraintCase{"Rotation", RigidbodyConstraints::FreezeRotation, true, true, false},
                      ConstraintCase{"All", RigidbodyConstraints::FreezeAll, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsBody, FrozenAxisFollowsATeleport) {
  Scene s;
  GameObject& z = s.box("Zombie", {0, 3}, {0.5f, 1}, BodyType::Dynamic);
  body(z).set_constraints(RigidbodyConstraints::FreezePositionY);
  s.step(10);
  EXPECT_NEAR(pos(z).y, 3, 0.01);
  // The freeze must hold the new height; keeping the old one would drag the body back to 3.
  z.transform().set_position({2, 6, 0});
  s.step(10);
  EXPECT_NEAR(pos(z).y, 6, 0.01);
  EXPECT_NEAR(pos(z).x, 2, 0.01);
}

TEST(PhysicsBody, MovingTheTransformTeleportsTheBodyAndHidingDisablesIt) {
  Scene s;
  s.box("Floor", {0, 0}, {20, 1});
  GameObject& ball = s.ball("Ball", {0, 3}, 0.25f);
  Probe& p = ball.add_component<Probe>();
  s.step(100);
  ASSERT_EQ(p.begins, 1);
  EXPECT_NEAR(pos(ball).y, 0.75, 0.02);

  // A move through the transform has to reach the body and set a resting ball falling again, so y
  // is below 3 after one step and the second landing is a second begin.
  ball.transform().set_position({4, 3, 0});
  s.step();
  EXPECT_NEAR(pos(ball).x, 4, 1e-4);
  EXPECT_LT(pos(ball).y, 3);
  s.step(100);
  EXPECT_EQ(p.begins, 2);
  EXPECT_NEAR(pos(ball).x, 4, 0.01);

  ball.set_active(false);
  // Moved while hidden: the position must stick without being simulated, and the ball falls from
  // there once shown again, which brings the third begin.
  ball.transform().set_position({4, 3, 0});
  s.step(20);
  EXPECT_EQ(pos(ball).y, 3);  // hidden: not simulated
  ball.set_active(true);
  s.step(100);
  EXPECT_NEAR(pos(ball).y, 0.75, 0.02);
  EXPECT_EQ(p.begins, 3);
}

TEST(PhysicsBody, ChildBodyIsWrittenBackAfterItsParent) {
  Scene s;
  // The child is created first, so the registration order is child before parent.
  GameObject& parent = s.world.create("Parent");
  parent.transform().set_position({0, 5, 0});
  GameObject& child = s.world.create("Child", &parent);
  child.transform().set_local_position({2, 0, 0});
  child.add_component<Rigidbody2D>().set_gravity_scale(0);
  child.add_component<CircleCollider2D>().set_radius(0.2f);
  body(child).set_velocity({1, 0});
  parent.add_component<Rigidbody2D>();
  parent.add_component<CircleCollider2D>().set_radius(0.2f);
  s.step(25);
  // The child moved 0.5 to the right on its own; the parent's fall did not carry it down.
  EXPECT_NEAR(pos(child).x, 2.5, 1e-3);
  // A child's transform is relative: were it written first and the parent after it, the parent's
  // fall of more than 1 unit would drag the child's world position down too.
  EXPECT_NEAR(pos(child).y, 5, 1e-3);
  EXPECT_LT(pos(parent).y, 4.5);
  EXPECT_NEAR(pos(child).x, body(child).position().x, 1e-4);
  EXPECT_NEAR(pos(child).y, body(child).position().y, 1e-4);
}

// A pile of boxes and balls on a floor, a hinged chain and a pusher: every position and angle.
std::vector<float> run_pile() {
  // A new Scene per call, so the second run starts with nothing left over from the first.
  Scene s;
  s.box("Floor", {0, 0}, {12, 1});
  std::vector<GameObject*> movers;
  for (int i = 0; i < 12; ++i) {
    // Two rows of six: i = 7 gives column 1, row 1, at (-2.45, 2.2). The spacing of 0.55 leaves a
    // gap of 0.05 between shapes 0.5 wide before they are tilted.
    Vec2 at{-3.0f + 0.55f * static_cast<float>(i % 6), 1.5f + 0.7f * static_cast<float>(i / 6)};
    movers.push_back(i % 2 ? &s.ball("Ball", at, 0.25f) : &s.box("Box", at, {0.5f, 0.5f}, BodyType::Dynamic));
    movers.back()->transform().set_euler({0, 0, 7.0f * static_cast<float>(i)});
  }
  GameObject* prev = nullptr;
  for (int i = 0; i < 4; ++i) {
    GameObject& link =
        s.box("Link", {3.0f + 0.6f * static_cast<float>(i), 4}, {0.5f, 0.1f}, BodyType::Dynamic);
    HingeJoint2D& h = link.add_component<HingeJoint2D>();
    // Links are 0.6 apart, so an anchor 0.3 to the left lies midway to the previous link.
    h.set_anchor({-0.3f, 0});
    if (prev) h.set_connected_body(&body(*prev));
    movers.push_back(&link);
    prev = &link;
  }
  // One step of 300 at mass 1 gives the leftmost box a speed of 6 to the right, sending it into
  // the pile.
  body(*movers[0]).add_force({300, 50});
  s.step(200);
  std::vector<float> out;
  for (GameObject* o : movers) {
    Vec3 p = o->transform().position();
    out.insert(out.end(), {p.x, p.y, o->transform().euler().z});
  }
  return out;
}

TEST(PhysicsBody, TheSameSceneSteppedTwiceEndsBitIdentical) {
  std::vector<float> first = run_pile();
  std::vector<float> second = run_pile();
  // Has to stop the test on a mismatch, as memcmp reads first.size() floats from both.
  ASSERT_EQ(first.size(), second.size());
  // Comparing bytes allows no tolerance: a change in the last bit of one value fails.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
