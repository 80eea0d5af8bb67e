#pragma once

#include <vector>

#include "platform/physics/collider_2d.hpp"

namespace engine {

// A closed outline through `points` (object space, moved by `offset`), convex or not.
class PolygonCollider2D : public Collider2D {
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void set_points(std::vector<Vec2> points);

 protected:
  void build_shapes(ColliderShapes& out, const Affine2D& to_body, Vec2 scale) const override;

 private:
  friend struct PolygonCollider2DFields;
  std::vector<Vec2> points_;
};

}  // namespace engine
