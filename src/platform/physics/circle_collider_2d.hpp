#pragma once

#include "platform/physics/collider_2d.hpp"

namespace engine {

// A circle of `radius` around `offset`. It stays round under an uneven scale, sized by the larger of
// the object's x and y scale.
class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void set_radius(float radius);

 protected:
  void build_shapes(ColliderShapes& out, const Affine2D& to_body, Vec2 scale) const override;

 private:
  friend struct CircleCollider2DFields;
  float radius_ = 0.5f;
};

}  // namespace engine
