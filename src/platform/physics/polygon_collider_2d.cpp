/*
 * Holds an outline's points and hands them to Box2D's shape builder as one polygon in body space,
 * reporting a geometry change whenever the points are replaced.
 */
#include "platform/physics/polygon_collider_2d.hpp"

#include "platform/physics/collider_fields.hpp"

namespace engine {

struct PolygonCollider2DFields {
  static void describe(FieldBinder<PolygonCollider2D>& f) {
    ColliderFields::describe(f);
    f.field("points", &PolygonCollider2D::points_, kPhysicsSizeRange);
  }
};

ZB_REGISTER(PolygonCollider2D) {
  PolygonCollider2DFields::describe(f);
}

void PolygonCollider2D::set_points(std::vector<Vec2> points) {
  points_ = std::move(points);
  geometry_changed();
}

void PolygonCollider2D::build_shapes(ColliderShapes& out, const Affine2D& to_body, Vec2) const {
  std::vector<Vec2> outline;
  outline.reserve(points_.size());
  // The offset is added before the transform, so to_body turns and stretches it together with the
  // points.
  for (Vec2 p : points_) outline.push_back(to_body.apply(p + offset()));
  out.add_polygon(outline);
}

}  // namespace engine
