/*
 * Builds a capsule outline from a size and a direction, as two circles and a joining box, or as
 * one circle when no straight part is left. The setters only mark the geometry as changed; the
 * base class calls build_shapes() when it syncs.
 */
#include "platform/physics/capsule_collider_2d.hpp"

#include <array>
#include <cmath>

#include "platform/physics/collider_fields.hpp"

namespace engine {

template <>
struct EnumNames<CapsuleDirection> {
  static constexpr std::array names{"vertical", "horizontal"};
};

struct CapsuleCollider2DFields {
  static void describe(FieldBinder<CapsuleCollider2D>& f) {
    ColliderFields::describe(f);
    f.field("size", &CapsuleCollider2D::size_, kPhysicsSizeRange);
    f.field("direction", &CapsuleCollider2D::direction_);
  }
};

ZB_REGISTER(CapsuleCollider2D) {
  CapsuleCollider2DFields::describe(f);
}

void CapsuleCollider2D::set_size(Vec2 size) {
  size_ = size;
  geometry_changed();
}

void CapsuleCollider2D::set_direction(CapsuleDirection direction) {
  direction_ = direction;
  geometry_changed();
}

void CapsuleCollider2D::build_shapes(ColliderShapes& out, const Affine2D& to_body, Vec2 scale) const {
  bool vertical = direction_ == CapsuleDirection::Vertical;
  float width = std::fabs(size_.x) * scale.x, height = std::fabs(size_.y) * scale.y;
  float radius = (vertical ? width : height) / 2;
  float half_length = (vertical ? height : width) / 2;
  // The long axis as the object's frame carries it; a frame flattened along it falls back to the other axis.
  Vec2 along = (vertical ? to_body.y_axis() : to_body.x_axis()).normalized();
  // Uses the other axis turned by a quarter: for a vertical capsule, an x axis of (1, 0) gives (0,
  // 1).
  if (along == Vec2{}) {
    Vec2 across = (vertical ? to_body.x_axis() : to_body.y_axis()).normalized();
    along = vertical ? Vec2{-across.y, across.x} : Vec2{across.y, -across.x};
  }
  Vec2 c = to_body.apply(offset());
  // Size 0.5 by 1, vertical, at scale 1: radius 0.25 and half length 0.5, so the circle centres
  // lie 0.25 either side of c.
  float straight = half_length - radius;
  if (straight <= ColliderShapes::kWeldDistance) {
    out.add_circle(c, radius);
    return;
  }
  Vec2 top = c + along * straight, bottom = c - along * straight;
  // At right angles to the long axis, so the box is as wide as the circles.
  Vec2 side{-along.y * radius, along.x * radius};
  out.add_circle(top, radius);
  out.add_circle(bottom, radius);
  Vec2 box[4] = {bottom - side, bottom + side, top + side, top - side};
  out.add_polygon(box);
}

}  // namespace engine
