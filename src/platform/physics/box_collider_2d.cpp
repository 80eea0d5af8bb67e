/*
 * Gives a collider a rectangular outline: the data fields and set_size() supply the size, and
 * build_shapes() turns it into one four-cornered polygon in the body's space.
 */
#include "platform/physics/box_collider_2d.hpp"

#include <cmath>

#include "platform/physics/collider_fields.hpp"

namespace engine {

struct BoxCollider2DFields {
  static void describe(FieldBinder<BoxCollider2D>& f) {
    ColliderFields::describe(f);
    f.field("size", &BoxCollider2D::size_, kPhysicsSizeRange);
  }
};

ZB_REGISTER(BoxCollider2D) {
  BoxCollider2DFields::describe(f);
}

void BoxCollider2D::set_size(Vec2 size) {
  size_ = size;
  geometry_changed();
}

void BoxCollider2D::build_shapes(ColliderShapes& out, const Affine2D& to_body, Vec2) const {
  // A negative size gives the same rectangle. The scale argument goes unused because to_body
  // already scales the corners.
  Vec2 h{std::fabs(size_.x) / 2, std::fabs(size_.y) / 2};
  Vec2 o = offset();
  Vec2 corners[4] = {to_body.apply(o + Vec2{-h.x, -h.y}), to_body.apply(o + Vec2{h.x, -h.y}),
                     to_body.apply(o + Vec2{h.x, h.y}), to_body.apply(o + Vec2{-h.x, h.y})};
  out.add_polygon(corners);
}

}  // namespace engine
