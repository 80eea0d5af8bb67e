/*
 * Registers the chain's fields and turns its points into edge pieces, leaving add_chain to drop
 * the segments that cannot be used.
 */
#include "platform/physics/edge_collider_2d.hpp"

#include "platform/physics/collider_fields.hpp"

namespace engine {

struct EdgeCollider2DFields {
  static void describe(FieldBinder<EdgeCollider2D>& f) {
    ColliderFields::describe(f);
    f.field("points", &EdgeCollider2D::points_, kPhysicsSizeRange);
  }
};

ZB_REGISTER(EdgeCollider2D) {
  EdgeCollider2DFields::describe(f);
}

void EdgeCollider2D::set_points(std::vector<Vec2> points) {
  points_ = std::move(points);
  geometry_changed();
}

void EdgeCollider2D::build_shapes(ColliderShapes& out, const Affine2D& to_body, Vec2) const {
  std::vector<Vec2> chain;
  chain.reserve(points_.size());
  // The offset is added before the transform, so it is scaled and turned along with the points.
  for (Vec2 p : points_) chain.push_back(to_body.apply(p + offset()));
  out.add_chain(chain);
}

}  // namespace engine
