// Hinge joints: holding, limits, the enabled flag, and losing one of the bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/object/world.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/hinge_joint_2d.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace {

using namespace engine;

class PhysicsHinge : public ::testing::Test {
 protected:
  World world;
  // The box is 1 by 0.1 and centred on the object, so the local points (-0.5, 0) and (0.5, 0) are
  // its two ends.
  GameObject& bar(const std::string& name, Vec2 at) {
    GameObject& o = world.create(name);
    o.transform().set_position({at, 0});
    o.add_component<Rigidbody2D>();
    o.add_component<BoxCollider2D>().set_size({1, 0.1f});
    return o;
  }
  // Each frame advances 0.02 s, so step(50) simulates one second.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.run_frame(0.02);
  }
  // Goes through the transform's current position and rotation, so a fixed local point such as the
  // anchor can be followed while the body swings.
  static Vec2 world_point(GameObject& o, Vec2 local) {
    return o.transform().transform_point({local, 0}).xy();
  }
};

TEST_F(PhysicsHinge, APendulumHungFromTheWorldSwingsAboutItsAnchor) {
  GameObject& rod = bar("Rod", {0.5f, 3});
  HingeJoint2D& h = rod.add_component<HingeJoint2D>();
  h.set_anchor({-0.5f, 0});  // the rod's left end, at (0, 3)
  float lowest = 3;
  for (int i = 0; i < 100; ++i) {
    step();
    Vec2 end = world_point(rod, {-0.5f, 0});
    ASSERT_NEAR(end.x, 0, 0.01f) << i;
    ASSERT_NEAR(end.y, 3, 0.01f) << i;
    // The rod's centre is 0.5 from its anchor at height 3, so hanging straight down puts it at 3 -
    // 0.5 = 2.5.
    lowest = std::min(lowest, rod.transform().position().y);
  }
  EXPECT_NEAR(lowest, 2.5f, 0.02f);  // swung down to hang straight
  EXPECT_TRUE(h.is_joined());
}

TEST_F(PhysicsHinge, DisablingRemovesTheConstraintAndEnablingJoinsWhereTheBodiesAreThen) {
  GameObject& rod = bar("Rod", {0.5f, 3});
  HingeJoint2D& h = rod.add_component<HingeJoint2D>();
  h.set_anchor({-0.5f, 0});
  step(10);
  h.set_enabled(false);
  EXPECT_FALSE(h.is_joined());
  step(20);
  Vec2 end = world_point(rod, {-0.5f, 0});
  EXPECT_LT(end.y, 2.5f);  // fell away
  h.set_enabled(true);
  step();
  EXPECT_TRUE(h.is_joined());
  end = world_point(rod, {-0.5f, 0});
  // With no connected body the connected anchor is compared directly with a world point. It must
  // be taken afresh on enabling; the old one at (0, 3) would pull the rod back up.
  EXPECT_NEAR(h.connected_anchor().x, end.x, 0.05f);  // held at the point it had reached
  EXPECT_NEAR(h.connected_anchor().y, end.y, 0.05f);
  step(20);
  EXPECT_NEAR(world_point(rod, {-0.5f, 0}).y, h.connected_anchor().y, 0.01f);
}

TEST_F(PhysicsHinge, LimitsKeepTheTurnBetweenTheAngles) {
  GameObject& arm = bar("Arm", {0.5f, 3});
  HingeJoint2D& h = arm.add_component<HingeJoint2D>();
  h.set_anchor({-0.5f, 0});
  h.set_limits(-30, 10);
  float least = 0;
  for (int i = 0; i < 100; ++i) {
    step();
    least = std::min(least, h.joint_angle());
    // One degree of slack on either side lets the solver overshoot a limit slightly without
    // failing the test.
    ASSERT_GE(h.joint_angle(), -31) << i;
    ASSERT_LE(h.joint_angle(), 11) << i;
  }
  EXPECT_NEAR(least, -30, 1);  // gravity pulls it to the lower limit
}

TEST_F(PhysicsHinge, TwoBodiesStayJoinedAndTheHingeBreaksWhenOneGoes) {
  GameObject& torso = bar("Torso", {0, 3});
  // A static torso stays put under gravity, so the leg hangs from a fixed point. The torso spans x
  // from -0.5 to 0.5 and the leg from 0.5 to 1.5, which puts the anchor at (0.5, 3), where they
  // touch.
  torso.get_component<Rigidbody2D>()->set_body_type(BodyType::Static);
  GameObject& leg = bar("Leg", {1, 3});
  HingeJoint2D& h = leg.add_component<HingeJoint2D>();
  h.set_connected_body(torso.get_component<Rigidbody2D>());
  h.set_anchor({-0.5f, 0});
  step(50);
  EXPECT_NEAR(world_point(leg, {-0.5f, 0}).x, 0.5f, 0.01f);
  EXPECT_NEAR(world_point(leg, {-0.5f, 0}).y, 3, 0.01f);
  world.destroy(torso);
  step(20);
  // Not pinned to the world in its place: the leg falls.
  EXPECT_FALSE(h.is_joined());
  EXPECT_LT(leg.transform().position().y, 2.5f);
}

TEST_F(PhysicsHinge, WithoutABodyOnItsObjectTheHingeHoldsNothing) {
  GameObject& o = world.create("Lonely");
  HingeJoint2D& h = o.add_component<HingeJoint2D>();
  // Frames run with no body present, so the hinge must get through them unjoined and still pick up
  // a body that arrives afterwards.
  step(3);
  EXPECT_FALSE(h.is_joined());
  o.add_component<Rigidbody2D>();  // a body given later: the hinge joins it to the world
  step();
  EXPECT_TRUE(h.is_joined());
}

}  // namespace
