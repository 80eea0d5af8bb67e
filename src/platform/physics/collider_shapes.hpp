// The convex pieces a collider hands to Box2D, in the space of the body it belongs to.
//
// Everything added here is checked first, so that Box2D never sees a shape it would reject: pieces too
// small to collide (a scale of 0, a box of no width) are dropped, and so are pieces that reach too far
// for Box2D's floats (kMaxPhysicsCoordinate); concave outlines are cut into triangles and convex ones
// with more corners than Box2D allows into fans.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/math/vec.hpp"

namespace engine {

struct ColliderShape {
  enum class Kind { Circle, Polygon, Edge };
  Kind kind = Kind::Polygon;
  int count = 0;  // polygon corners (3 to 8, counter-clockwise) or 2 for an edge
  std::array<Vec2, 8> points{};
  Vec2 center;  // circle
  float radius = 0;
};

class ColliderShapes {
 public:
  // Box2D's own limits: points closer than its linear slop are one point, a polygon has at most 8 corners.
  static constexpr float kWeldDistance = 0.005f;
  static constexpr int kMaxCorners = 8;

  void clear() {
    shapes_.clear();
    malformed_ = false;
    out_of_reach_ = false;
  }
  void add_circle(Vec2 center, float radius);
  // A closed outline in either winding, convex or not. A self-crossing outline falls back to its
  // convex hull and marks the set malformed.
  void add_polygon(std::span<const Vec2> outline);
  // Two-sided segments through consecutive points.
  void add_chain(std::span<const Vec2> points);

  const std::vector<ColliderShape>& shapes() const { return shapes_; }
  bool empty() const { return shapes_.empty(); }
  bool malformed() const { return malformed_; }
  // Some piece reached further than Box2D can be trusted with and was left out.
  bool out_of_reach() const { return out_of_reach_; }
  // Some piece is so small for its distance from the body's origin that Box2D, summing the pieces'
  // inertia about that origin in floats and taking the part about the centre of mass back out, would
  // be left with nothing (and stop on its own check). A body with such a piece must not rotate.
  bool inertia_lost_in_rounding() const;
  // Same pieces up to float noise: a transform recomputed after a teleport should not rebuild fixtures.
  bool nearly_equal(const ColliderShapes& other) const;

 private:
  void add_convex(std::vector<Vec2> points);

  std::vector<ColliderShape> shapes_;
  bool malformed_ = false;
  bool out_of_reach_ = false;
};

}  // namespace engine
