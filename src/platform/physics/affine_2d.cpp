/*
 * Builds and combines 2D frames, then reduces them to a position and an angle. A collider's path
 * is inverse_rigid() of its body's frame times project() of its object's, which leaves scale and
 * tilt in the product.
 */
#include "platform/physics/affine_2d.hpp"

#include <cmath>

namespace engine {

namespace {
constexpr float kFlatAxis = 1e-6f;
}

Affine2D Affine2D::project(const Affine& w) {
  Affine2D f;
  f.a = w.m[0][0];
  f.b = w.m[0][1];
  f.c = w.m[1][0];
  f.d = w.m[1][1];
  f.t = {w.t.x, w.t.y};
  return f;
}

Affine2D Affine2D::rigid(Vec2 position, float radians) {
  Affine2D f;
  float co = std::cos(radians), si = std::sin(radians);
  f.a = co;
  f.b = -si;
  f.c = si;
  f.d = co;
  f.t = position;
  return f;
}

Affine2D Affine2D::operator*(const Affine2D& o) const {
  Affine2D r;
  r.a = a * o.a + b * o.c;
  r.b = a * o.b + b * o.d;
  r.c = c * o.a + d * o.c;
  r.d = c * o.b + d * o.d;
  r.t = apply(o.t);
  return r;
}

// A rotation's inverse is its transpose, hence b and c swap. The axes must be set before r.t,
// since apply_vector() reads them.
Affine2D Affine2D::inverse_rigid() const {
  Affine2D r;
  r.a = a;
  r.b = c;
  r.c = b;
  r.d = d;
  r.t = -r.apply_vector(t);
  return r;
}

Pose2D pose_of(const Affine2D& f) {
  Pose2D p{f.t, 0};
  // Comparing squared lengths avoids a root. With x flat and y at (0, 1), the fallback gives
  // atan2(1, 0) - kPi / 2 = 0.
  if (f.x_axis().length_squared() > kFlatAxis * kFlatAxis)
    p.angle = std::atan2(f.c, f.a);
  else if (f.y_axis().length_squared() > kFlatAxis * kFlatAxis)
    p.angle = std::atan2(f.d, f.b) - kPi / 2;
  return p;
}

}  // namespace engine
