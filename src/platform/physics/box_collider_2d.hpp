#pragma once

#include "platform/physics/collider_2d.hpp"

namespace engine {

// A rectangle of `size` around `offset`.
class BoxCollider2D : public Collider2D {
 public:
  Vec2 size() const { return size_; }
  void set_size(Vec2 size);

 protected:
  void build_shapes(ColliderShapes& out, const Affine2D& to_body, Vec2 scale) const override;

 private:
  friend struct BoxCollider2DFields;
  Vec2 size_{1, 1};
};

}  // namespace engine
