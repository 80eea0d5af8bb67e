// Ray casts, overlap queries and the debug outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/object/world.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/circle_collider_2d.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace {

using namespace engine;

class PhysicsQuery : public ::testing::Test {
 protected:
  World world;
  PhysicsWorld& physics() { return world.system<PhysicsWorld>(); }
  // Adds no Rigidbody2D, so the collider stands alone. Layer, position and rotation are set before
  // the collider is added, and degrees turns the box about z.
  GameObject& block(const std::string& name, Vec2 at, Vec2 size, int layer = 0, bool trigger = false,
                    float degrees = 0) {
    GameObject& o = world.create(name);
    o.set_layer(layer);
    o.transform().set_position({at, 0});
    o.transform().set_euler({0, 0, degrees});
    auto& c = o.add_component<BoxCollider2D>();
    c.set_size(size);
    c.set_trigger(trigger);
    return o;
  }
};

// One ray and its expected result; point and normal are compared only when hits is not null.
struct RayCase {
  const char* name;
  Vec2 origin, direction;
  const char* hits;  // null: nothing
  Vec2 point, normal;
};

class PhysicsRay : public PhysicsQuery, public ::testing::WithParamInterface<RayCase> {};

// All four blocks are present in each case. Along y = 0 from the origin the ray meets the trigger
// at x = 1.75, the layer 2 block at 2.75 and the wall at 4.5, so only proper filtering yields the
// wall.
TEST_P(PhysicsRay, HitsTheFirstSolidColliderOnTheMaskAndReturnsItsFace) {
  const RayCase& rc = GetParam();
  block("Wall", {5, 0}, {1, 4});
  block("Dead zombie", {3, 0}, {0.5f, 4}, 2);
  block("Kill zone", {2, 0}, {0.5f, 4}, 0, true);
  block("Diamond", {0, 5}, {1, 1}, 0, false, 45);
  RaycastHit hit = physics().raycast(rc.origin, rc.direction, 20);
  if (!rc.hits) {
    EXPECT_FALSE(hit);
    // A miss has to leave the whole result at its defaults, not just convert to false.
    EXPECT_EQ(hit.point, (Vec2{}));
    EXPECT_EQ(hit.normal, (Vec2{}));
    EXPECT_EQ(hit.object, nullptr);
    return;
  }
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.object->name(), rc.hits);
  EXPECT_EQ(hit.collider, hit.object->get_component<BoxCollider2D>());
  EXPECT_NEAR(hit.point.x, rc.point.x, 1e-4f);
  EXPECT_NEAR(hit.point.y, rc.point.y, 1e-4f);
  EXPECT_NEAR(hit.normal.x, rc.normal.x, 1e-4f);
  EXPECT_NEAR(hit.normal.y, rc.normal.y, 1e-4f);
  // Distance is in world units whatever the length of the direction: with {7, 0} it is still 4.5,
  // not 4.5 / 7.
  EXPECT_NEAR(hit.distance, distance(rc.origin, rc.point), 1e-4f);
}

// About 0.7071: both half the diagonal of a unit square and the size of each component of a unit
// normal at 45 degrees. The turned face runs from (-0.7071, 5) to (0, 4.2929), so its middle is
// (-0.3536, 4.6464), which lies on y = x + 5.
const float kHalfDiagonal = std::sqrt(0.5f);

// The misses fail for different reasons: y = -3 passes under blocks that end at y = -2, a ray of
// length 20 from x = -16 stops at x = 4, short of the wall's face at 4.5, and a zero direction
// leads nowhere.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsRay,
    ::testing::Values(
        // Through the trigger and the layer-2 block to the wall's left face.
        RayCase{"SkipsLayer2AndTriggers", {0, 0}, {1, 0}, "Wall", {4.5f, 0}, {-1, 0}},
        RayCase{"UnnormalizedDirection", {0, 1}, {7, 0}, "Wall", {4.5f, 1}, {-1, 0}},
        RayCase{"FromTheRight", {9, 0}, {-1, 0}, "Wall", {5.5f, 0}, {1, 0}},
        RayCase{"FromAbove", {5, 9}, {0, -1}, "Wall", {5, 2}, {0, 1}},
        // Up the line y = x + 5 onto the lower left face of the square turned by 45 degrees.
        RayCase{"TurnedFace",
                {-3, 2},
                {1, 1},
                "Diamond",
                {-kHalfDiagonal / 2, 5 - kHalfDiagonal / 2},
                {-kHalfDiagonal, -kHalfDiagonal}},
        RayCase{"Misses", {0, -3}, {1, 0}, nullptr, {}, {}},
        RayCase{"TooShort", {-16, 0}, {1, 0}, nullptr, {}, {}},
        RayCase{"NoDirection", {0, 0}, {0, 0}, nullptr, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsQuery, AMaskWithLayer2HitsIt) {
  block("Dead zombie", {3, 0}, {0.5f, 4}, 2);
  LayerMask only2{1u << 2};
  EXPECT_EQ(physics().raycast({0, 0}, {1, 0}, 20, only2).object->name(), "Dead zombie");
  // Only the layer 2 block exists at this point, so the miss shows that the default mask leaves
  // that layer out.
  EXPECT_FALSE(physics().raycast({0, 0}, {1, 0}, 20));
  LayerMask none{0};
  block("Wall", {5, 0}, {1, 4});
  EXPECT_FALSE(physics().raycast({0, 0}, {1, 0}, 20, none));
}

TEST_F(PhysicsQuery, ARayStartingInsideAColliderDoesNotHitIt) {
  block("Wall", {5, 0}, {1, 4});
  // The ray starts at this box's centre and crosses its right face at x = 1 on the way out, which
  // must not count as a hit.
  block("Around", {0, 0}, {2, 2});
  EXPECT_EQ(physics().raycast({0, 0}, {1, 0}, 20).object->name(), "Wall");
}

TEST_F(PhysicsQuery, SeesABodyWhereItsObjectWasJustMoved) {
  GameObject& crate = block("Crate", {0, 0}, {1, 1});
  crate.add_component<Rigidbody2D>().set_body_type(BodyType::Kinematic);
  world.run_frame(0.02);
  // No frame runs between the move and the ray cast, so the query itself has to notice the new
  // position. The crate's right face is then at 6 + 0.5 = 6.5.
  crate.transform().set_position({6, 0, 0});
  RaycastHit hit = physics().raycast({10, 0}, {-1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit.point.x, 6.5f, 1e-4f);
  EXPECT_EQ(hit.body, crate.get_component<Rigidbody2D>());
}

TEST_F(PhysicsQuery, OverlapsFindCollidersByPointAndCircle) {
  block("A", {0, 0}, {1, 1});
  block("B", {2, 0}, {1, 1});
  block("Zone", {0, 0}, {4, 4}, 0, true);
  block("Hidden", {1, 0}, {1, 1}, 2);
  ASSERT_NE(physics().overlap_point({0.2f, 0.2f}), nullptr);
  EXPECT_EQ(physics().overlap_point({0.2f, 0.2f})->game_object().name(), "A");
  // The point (1, 1.8) is above the unit boxes, which end at y = 0.5, but inside Zone, which
  // reaches y = 2. Only the call that asks for triggers finds it.
  EXPECT_EQ(physics().overlap_point({1.0f, 1.8f}), nullptr);
  EXPECT_EQ(physics().overlap_point({1.0f, 1.8f}, {}, true)->game_object().name(), "Zone");
  std::vector<std::string> names;
  // The circle spans x from 0.4 to 1.6, so it reaches 0.1 into A, which ends at 0.5, and 0.1 into
  // B, which starts at 1.5. Hidden holds the centre yet is left out by its layer, and Zone as a
  // trigger.
  for (Collider2D* c : physics().overlap_circle({1, 0}, 0.6f)) names.push_back(c->game_object().name());
  // Sorted because the test relies on no particular order of the results.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
}

TEST_F(PhysicsQuery, DebugOutlinesTraceEachColliderInWorldUnits) {
  block("Box", {1, 2}, {2, 1});
  GameObject& ball = world.create("Ball");
  ball.transform().set_position({-3, 0, 0});
  ball.add_component<Rigidbody2D>();
  ball.add_component<CircleCollider2D>().set_radius(0.5f);
  block("Zone", {0, -4}, {1, 1}, 0, true);
  std::vector<DebugOutline::Kind> kinds;
  std::vector<std::vector<Vec2>> outlines;
  physics().debug_outlines([&](const DebugOutline& o) {
    kinds.push_back(o.kind);
    outlines.emplace_back(o.points.begin(), o.points.end());
  });
  ASSERT_EQ(outlines.size(), 3u);
  // The outlines are told apart by kind, not by position in the list, so their order is free.
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    if (kinds[i] == DebugOutline::Kind::Static) {
      ASSERT_EQ(outlines[i].size(), 4u);
      for (Vec2 p : outlines[i]) {
        // The corners lie at x = 0 or 2 and y = 1.5 or 2.5, so each is exactly 1 and 0.5 away from
        // the centre (1, 2).
        EXPECT_NEAR(std::fabs(p.x - 1), 1, 1e-4f);
        EXPECT_NEAR(std::fabs(p.y - 2), 0.5f, 1e-4f);
      }
    } else if (kinds[i] == DebugOutline::Kind::Dynamic) {
      for (Vec2 p : outlines[i]) EXPECT_NEAR(distance(p, {-3, 0}), 0.5f, 1e-4f);
    } else {
      EXPECT_EQ(kinds[i], DebugOutline::Kind::Trigger);
    }
  }
}

}  // namespace
