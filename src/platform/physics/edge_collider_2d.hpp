#pragma once

#include <vector>

#include "platform/physics/collider_2d.hpp"

namespace engine {

// An open chain of segments through `points` (object space, moved by `offset`), solid from both sides.
class EdgeCollider2D : public Collider2D {
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void set_points(std::vector<Vec2> points);

 protected:
  void build_shapes(ColliderShapes& out, const Affine2D& to_body, Vec2 scale) const override;

 private:
  friend struct EdgeCollider2DFields;
  std::vector<Vec2> points_;
};

}  // namespace engine
