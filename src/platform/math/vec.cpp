/*
 * Implements the rotation and frame arithmetic behind object transforms. Quaternions are built
 * from and read back to Euler angles in one fixed order, y * x * z, so from_euler and to_euler
 * must change together. Affine::compose turns scale, rotation and translation into a matrix frame,
 * which can then be chained, applied and inverted.
 */
#include "platform/math/vec.hpp"

namespace engine {

Quat Quat::operator*(const Quat& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

static Quat axis_angle(float ax, float ay, float az, float degrees) {
  float h = degrees * kDegToRad * 0.5f;
  float s = std::sin(h);
  return {ax * s, ay * s, az * s, std::cos(h)};
}

Quat Quat::from_euler(Vec3 d) {
  // The rightmost factor acts first: roll, then pitch, then yaw.
  return axis_angle(0, 1, 0, d.y) * axis_angle(1, 0, 0, d.x) * axis_angle(0, 0, 1, d.z);
}

// fmod keeps the sign of its input, hence the added turn: -30 becomes 330 and 725 becomes 5.
static float wrap_degrees(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 359.9995f) a = 0;  // keep 360 - epsilon from showing up as a separate angle
  return a;
}

Vec3 Quat::to_euler() const {
  // Inverse of y * x * z.
  float sinp = 2.0f * (w * x - y * z);
  float pitch;
  float yaw;
  float roll;
  // With pitch at 90 or -90 degrees, yaw and roll turn about the same line and cannot be told
  // apart. Roll is set to 0 and yaw takes the whole turn: (90, 30, 10) reads back as about (90,
  // 20, 0).
  if (std::fabs(sinp) >= 0.99999f) {
    pitch = std::copysign(kPi / 2, sinp);
    yaw = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    roll = 0;
  } else {
    pitch = std::asin(sinp);
    yaw = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    roll = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  }
  return {wrap_degrees(pitch * kRadToDeg), wrap_degrees(yaw * kRadToDeg), wrap_degrees(roll * kRadToDeg)};
}

// The short form holds for unit quaternions only.
Vec3 Quat::rotate(Vec3 v) const {
  // v' = q v q^-1, expanded.
  Vec3 u{x, y, z};
  auto crossv = [](Vec3 a, Vec3 b) {
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  Vec3 t = crossv(u, v) * 2.0f;
  return v + t * w + crossv(u, t);
}

// The matrix columns are the scaled axes after rotation, so a point is scaled first, then rotated,
// then moved.
Affine Affine::compose(Vec3 tr, const Quat& r, Vec3 s) {
  Affine a;
  Vec3 cx = r.rotate({s.x, 0, 0});
  Vec3 cy = r.rotate({0, s.y, 0});
  Vec3 cz = r.rotate({0, 0, s.z});
  a.m[0][0] = cx.x;
  a.m[1][0] = cx.y;
  a.m[2][0] = cx.z;
  a.m[0][1] = cy.x;
  a.m[1][1] = cy.y;
  a.m[2][1] = cy.z;
  a.m[0][2] = cz.x;
  a.m[1][2] = cz.y;
  a.m[2][2] = cz.z;
  a.t = tr;
  return a;
}

// The right operand acts first: (A * B).apply(p) equals A.apply(B.apply(p)), up to rounding.
Affine Affine::operator*(const Affine& o) const {
  Affine r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  r.t = apply(o.t);
  return r;
}

Vec3 Affine::apply_vector(Vec3 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Vec3 Affine::apply(Vec3 p) const {
  return apply_vector(p) + t;
}

Affine Affine::inverse() const {
  float a = m[0][0], b = m[0][1], c = m[0][2];
  float d = m[1][0], e = m[1][1], f = m[1][2];
  float g = m[2][0], h = m[2][1], i = m[2][2];
  // Cofactors of the first row; they give the determinant and, divided by it, the first column of
  // the inverse.
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  Affine r;
  if (std::fabs(det) < 1e-12f) {
    // A zero z scale is common in 2D scenes ("scale to (1, 1, 0)"): invert the plane part alone and
    // leave z as it is, so that x and y still map back.
    float det2 = a * e - b * d;
    if (std::fabs(det2) < 1e-12f) {
      r.t = -t;
      return r;
    }
    float inv2 = 1.0f / det2;
    r.m[0][0] = e * inv2;
    r.m[0][1] = -b * inv2;
    r.m[1][0] = -d * inv2;
    r.m[1][1] = a * inv2;
    r.m[2][2] = 1;
    r.m[0][2] = r.m[1][2] = r.m[2][0] = r.m[2][1] = 0;
    r.t = -r.apply_vector(t);
    return r;
  }
  float inv = 1.0f / det;
  r.m[0][0] = A * inv;
  r.m[0][1] = -(b * i - c * h) * inv;
  r.m[0][2] = (b * f - c * e) * inv;
  r.m[1][0] = B * inv;
  r.m[1][1] = (a * i - c * g) * inv;
  r.m[1][2] = -(a * f - c * d) * inv;
  r.m[2][0] = C * inv;
  r.m[2][1] = -(a * h - b * g) * inv;
  r.m[2][2] = (a * e - b * d) * inv;
  // The offset must be undone in the inverted axes. Scale 2 with offset 3 takes 2 to 7; the
  // inverse has scale 0.5 and offset -1.5, which takes 7 back to 2.
  r.t = -r.apply_vector(t);
  return r;
}

}  // namespace engine
