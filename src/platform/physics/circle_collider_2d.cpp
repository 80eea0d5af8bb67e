/*
 * Gives a collider a round outline: one circle whose centre is carried into the body's space and
 * whose radius is scaled separately.
 */
#include "platform/physics/circle_collider_2d.hpp"

#include <algorithm>

#include "platform/physics/collider_fields.hpp"

namespace engine {

struct CircleCollider2DFields {
  static void describe(FieldBinder<CircleCollider2D>& f) {
    ColliderFields::describe(f);
    f.field("radius", &CircleCollider2D::radius_, kPhysicsSizeRange);
  }
};

ZB_REGISTER(CircleCollider2D) {
  CircleCollider2DFields::describe(f);
}

void CircleCollider2D::set_radius(float radius) {
  radius_ = radius;
  geometry_changed();
}

void CircleCollider2D::build_shapes(ColliderShapes& out, const Affine2D& to_body, Vec2 scale) const {
  // Radius 0.5 at scale (2, 1) gives a circle of radius 1.
  out.add_circle(to_body.apply(offset()), radius_ * std::max(scale.x, scale.y));
}

}  // namespace engine
