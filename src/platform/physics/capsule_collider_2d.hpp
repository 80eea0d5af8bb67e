#pragma once

#include "platform/physics/collider_2d.hpp"

namespace engine {

enum class CapsuleDirection { Vertical, Horizontal };

// A rectangle of `size` with fully rounded ends, around `offset`: two circles and the box between them.
// Vertical: the width is the diameter; shorter than wide, it is a circle of that diameter.
class CapsuleCollider2D : public Collider2D {
 public:
  Vec2 size() const { return size_; }
  void set_size(Vec2 size);
  CapsuleDirection direction() const { return direction_; }
  void set_direction(CapsuleDirection direction);

 protected:
  void build_shapes(ColliderShapes& out, const Affine2D& to_body, Vec2 scale) const override;

 private:
  friend struct CapsuleCollider2DFields;
  Vec2 size_{0.5f, 1};
  CapsuleDirection direction_ = CapsuleDirection::Vertical;
};

}  // namespace engine
