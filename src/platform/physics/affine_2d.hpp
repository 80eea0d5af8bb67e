// 2D affine frames: how collider geometry is carried from an object's space into its body's space.
//
// Physics sees the scene projected onto the xy plane: an object's 2D frame is its world transform
// with z dropped. A mirror (a y rotation of 180, or a negative scale) mirrors the shapes; a tilt about
// x or y squashes them, as it squashes the sprite.
#pragma once

#include "platform/math/vec.hpp"

namespace engine {

struct Affine2D {
  // Columns: (a, c) is the image of the x axis, (b, d) that of the y axis.
  float a = 1, b = 0, c = 0, d = 1;
  Vec2 t;

  static Affine2D project(const Affine& world);
  static Affine2D rigid(Vec2 position, float radians);

  Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + t.x, c * p.x + d * p.y + t.y}; }
  Vec2 apply_vector(Vec2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
  Vec2 x_axis() const { return {a, c}; }
  Vec2 y_axis() const { return {b, d}; }
  float determinant() const { return a * d - b * c; }
  Affine2D operator*(const Affine2D& o) const;
  // Exact only for rotation + translation frames (the body frames).
  Affine2D inverse_rigid() const;
};

// Where a body sits: the origin of its object and the angle of the object's x axis (its y axis minus 90
// degrees when x is squashed flat; 0 when the frame is degenerate).
struct Pose2D {
  Vec2 position;
  float angle = 0;  // radians
};
Pose2D pose_of(const Affine2D& frame);

}  // namespace engine
