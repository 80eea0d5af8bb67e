/*
 * Turns circles, outlines and chains into the convex pieces kept in shapes_. The add functions
 * test for non-finite numbers first and for reach second, leave out what fails and set the
 * matching flag, which stays set until clear(). Outlines are tidied, wound counter-clockwise and
 * cut into triangles when concave; polygon pieces are stored only by add_convex, which hulls them
 * and splits them to the corner limit. The inertia test and the comparison read the finished
 * pieces.
 */
#include "platform/physics/collider_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/physics/physics_limits.hpp"

namespace engine {

namespace {

// 0.0025, so a circle is dropped when its diameter is below the weld distance.
constexpr float kMinRadius = 0.5f * ColliderShapes::kWeldDistance;
constexpr float kMinArea = 1e-6f;

bool finite(Vec2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Positive for counter-clockwise, negative for clockwise, 0 for fewer than three points. Corners
// (0,0), (2,0), (2,1), (0,1) give cross products 2 and 2, so the area is 2.
float signed_area(const std::vector<Vec2>& p) {
  // About the first corner, as Box2D measures it: far from the origin the products of absolute
  // coordinates lose the area in rounding.
  float a = 0;
  for (std::size_t i = 1; i + 1 < p.size(); ++i) a += cross(p[i] - p[0], p[i + 1] - p[0]);
  return 0.5f * a;
}

// Drops points that repeat their predecessor (and a last point that repeats the first) and corners
// that lie on the line through their neighbours.
void tidy_outline(std::vector<Vec2>& p) {
  const float weld2 = ColliderShapes::kWeldDistance * ColliderShapes::kWeldDistance;
  std::vector<Vec2> out;
  // Measured from the last point kept, not the last one read: of points at 0, 0.003 and 0.006 on a
  // line the second goes and the third stays.
  for (Vec2 v : p)
    if (out.empty() || (v - out.back()).length_squared() >= weld2) out.push_back(v);
  while (out.size() > 1 && (out.front() - out.back()).length_squared() < weld2) out.pop_back();
  // Removing a corner gives its neighbours new neighbours, so the scan restarts after each
  // removal. The result may have fewer than three points, which callers must check.
  bool changed = true;
  while (changed && out.size() >= 3) {
    changed = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
      Vec2 a = out[(i + out.size() - 1) % out.size()], b = out[i], c = out[(i + 1) % out.size()];
      // Zero when a and c coincide; there is then no line to measure from, and b stays.
      float len = (c - a).length();
      // Distance of b from the line a-c, against the weld distance.
      if (len > 0 && std::fabs(cross(b - a, c - a)) / len < 0.5f * ColliderShapes::kWeldDistance) {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        break;
      }
    }
  }
  p = std::move(out);
}

bool convex_ccw(const std::vector<Vec2>& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
    if (cross(b - a, c - b) <= 0) return false;
  }
  return true;
}

// Andrew's monotone chain, counter-clockwise, without collinear points.
std::vector<Vec2> convex_hull(std::vector<Vec2> p) {
  // The chain needs this order, by x and then by y. Collinear input comes out with fewer than
  // three points.
  std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (p.size() < 3) return p;
  std::vector<Vec2> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 1] - h[k - 2], p[i] - h[k - 2]) <= 0) --k;
    h[k++] = p[i];
  }
  // The way back builds the upper side; t keeps its pops from eating into the finished lower side.
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 1] - h[k - 2], p[i - 1] - h[k - 2]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The way back ends on the starting point again, so the last entry is cut off.
  h.resize(k - 1);
  return h;
}

// Needs a, b, c counter-clockwise. A point on the border counts as inside.
bool in_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return cross(b - a, p - a) >= 0 && cross(c - b, p - b) >= 0 && cross(a - c, p - c) >= 0;
}

// Ear clipping of a simple counter-clockwise outline; false when no ear is left (a self-crossing outline).
bool triangulate(const std::vector<Vec2>& p, std::vector<std::array<Vec2, 3>>& out) {
  // Indices of the corners not yet clipped; at least three are needed. Five corners lose two ears
  // and leave the third triangle.
  std::vector<std::size_t> idx(p.size());
  std::iota(idx.begin(), idx.end(), 0);
  while (idx.size() > 3) {
    bool clipped = false;
    for (std::size_t i = 0; i < idx.size() && !clipped; ++i) {
      std::size_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
      Vec2 a = p[ia], b = p[ib], c = p[ic];
      // A reflex or straight corner cannot be an ear.
      if (cross(b - a, c - b) <= 0) continue;
      bool blocked = false;
      for (std::size_t k : idx)
        if (k != ia && k != ib && k != ic && in_triangle(p[k], a, b, c)) {
          blocked = true;
          break;
        }
      if (blocked) continue;
      out.push_back({a, b, c});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    // Triangles clipped so far remain in out; the caller must not use them.
    if (!clipped) return false;
  }
  out.push_back({p[idx[0]], p[idx[1]], p[idx[2]]});
  return true;
}

// The tolerance grows with a but never falls below 1e-5: at 500 it is 0.005.
bool near(float a, float b) {
  return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(a));
}
bool near(Vec2 a, Vec2 b) {
  return near(a.x, b.x) && near(a.y, b.y);
}

}  // namespace

void ColliderShapes::add_circle(Vec2 center, float radius) {
  if (!finite(center) || !std::isfinite(radius)) {
    malformed_ = true;
    return;
  }
  radius = std::fabs(radius);
  if (!within_physics_reach(center) || radius > kMaxPhysicsCoordinate) {
    out_of_reach_ = true;
    return;
  }
  // Too small is no error, so neither flag is set.
  if (radius < kMinRadius) return;
  ColliderShape s;
  s.kind = ColliderShape::Kind::Circle;
  s.center = center;
  s.radius = radius;
  shapes_.push_back(s);
}

void ColliderShapes::add_polygon(std::span<const Vec2> outline) {
  std::vector<Vec2> p(outline.begin(), outline.end());
  // Must come before the reach test, which NaN also fails, and before tidying, where a NaN
  // distance compares false and the point would vanish unreported.
  if (!std::all_of(p.begin(), p.end(), finite)) {
    malformed_ = true;
    return;
  }
  if (!std::all_of(p.begin(), p.end(), within_physics_reach)) {
    out_of_reach_ = true;
    return;
  }
  tidy_outline(p);
  if (p.size() < 3) return;
  float area = signed_area(p);
  if (std::fabs(area) < kMinArea) {
    // No area: either a sliver, or a figure eight whose two loops cancel out.
    std::vector<Vec2> hull = convex_hull(p);
    // The hull tells them apart. Corners (0,0), (1,1), (1,0), (0,1) have signed area 0 but a hull
    // of area 1, so the square is added and marked malformed; a sliver's hull is too small as
    // well.
    if (hull.size() >= 3 && signed_area(hull) >= kMinArea) {
      malformed_ = true;
      add_convex(std::move(hull));
    }
    return;
  }
  // The convexity test and the ear clipping both read a left turn as convex.
  if (area < 0) std::reverse(p.begin(), p.end());
  if (convex_ccw(p)) {
    add_convex(std::move(p));
    return;
  }
  std::vector<std::array<Vec2, 3>> triangles;
  if (!triangulate(p, triangles)) {
    malformed_ = true;
    add_convex(std::move(p));
    return;
  }
  for (auto& t : triangles) add_convex({t.begin(), t.end()});
}

void ColliderShapes::add_convex(std::vector<Vec2> points) {
  std::vector<Vec2> h = convex_hull(std::move(points));
  // Hull corners can still lie within the weld distance of each other or of a neighbouring line.
  tidy_outline(h);
  if (h.size() < 3 || signed_area(h) < kMinArea) return;
  // Fan pieces share corner 0; each takes up to 7 more corners.
  for (std::size_t i = 1; i + 1 < h.size();) {
    // With 10 corners the first piece takes 0 and 1 to 7, the second 0 and 7 to 9. Starting again
    // at j makes neighbouring pieces share an edge.
    std::size_t j = std::min(i + kMaxCorners - 2, h.size() - 1);
    ColliderShape s;
    s.kind = ColliderShape::Kind::Polygon;
    s.points[0] = h[0];
    s.count = 1;
    for (std::size_t k = i; k <= j; ++k) s.points[static_cast<std::size_t>(s.count++)] = h[k];
    std::vector<Vec2> piece(s.points.begin(), s.points.begin() + s.count);
    // A thin piece can fall below the minimum though the whole hull passed.
    if (signed_area(piece) >= kMinArea) shapes_.push_back(s);
    i = j;
  }
}

void ColliderShapes::add_chain(std::span<const Vec2> points) {
  const float weld2 = kWeldDistance * kWeldDistance;
  // Segments are judged one by one, so a bad point costs only those that touch it.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    Vec2 a = points[i], b = points[i + 1];
    if (!finite(a) || !finite(b)) {
      malformed_ = true;
      continue;
    }
    if (!within_physics_reach(a) || !within_physics_reach(b)) {
      out_of_reach_ = true;
      continue;
    }
    if ((b - a).length_squared() < weld2) continue;
    ColliderShape s;
    s.kind = ColliderShape::Kind::Edge;
    s.count = 2;
    s.points[0] = a;
    s.points[1] = b;
    shapes_.push_back(s);
  }
}

bool ColliderShapes::inertia_lost_in_rounding() const {
  // Float sums keep about 2^-23 of the largest term; a piece's own inertia (its radius of gyration
  // squared, k2) well above 2^-14 of its distance squared leaves that a thousandfold margin.
  constexpr double kMargin = 1.0 / 16384;
  for (const ColliderShape& s : shapes_) {
    double k2 = 0, cx = 0, cy = 0;
    if (s.kind == ColliderShape::Kind::Circle) {
      // A solid disc has k2 = r²/2. Radius 0.1 gives 0.005, so the test trips beyond a distance of
      // about 9.05.
      k2 = 0.5 * double(s.radius) * s.radius;
      cx = s.center.x;
      cy = s.center.y;
    } else if (s.kind == ColliderShape::Kind::Polygon) {
      // Area, centroid and polar moment of the fan about corner 0, in doubles.
      const double ox = s.points[0].x, oy = s.points[0].y;
      double area = 0, mx = 0, my = 0, inertia = 0;
      for (int i = 1; i + 1 < s.count; ++i) {
        double ax = s.points[std::size_t(i)].x - ox, ay = s.points[std::size_t(i)].y - oy;
        double bx = s.points[std::size_t(i + 1)].x - ox, by = s.points[std::size_t(i + 1)].y - oy;
        double d = ax * by - ay * bx;
        area += 0.5 * d;
        mx += d * (ax + bx) / 6;
        my += d * (ay + by) / 6;
        inertia += d * (ax * ax + ax * bx + bx * bx + ay * ay + ay * by + by * by) / 12;
      }
      if (!(area > 0)) continue;
      double gx = mx / area, gy = my / area;
      // Moves the inertia from corner 0 to the centroid. A unit square has 2/3 about its corner,
      // less 1/2, which leaves 1/6.
      k2 = inertia / area - (gx * gx + gy * gy);
      cx = ox + gx;
      cy = oy + gy;
    } else {
      continue;  // edges carry no mass
    }
    if (k2 < kMargin * (cx * cx + cy * cy)) return true;
  }
  return false;
}

// Compares piece by piece in order, so the same pieces in another order count as different. The
// flags are not compared.
bool ColliderShapes::nearly_equal(const ColliderShapes& o) const {
  if (shapes_.size() != o.shapes_.size()) return false;
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    const ColliderShape &a = shapes_[i], &b = o.shapes_[i];
    if (a.kind != b.kind || a.count != b.count) return false;
    if (a.kind == ColliderShape::Kind::Circle) {
      if (!near(a.center, b.center) || !near(a.radius, b.radius)) return false;
      continue;
    }
    for (int k = 0; k < a.count; ++k)
      if (!near(a.points[static_cast<std::size_t>(k)], b.points[static_cast<std::size_t>(k)])) return false;
  }
  return true;
}

}  // namespace engine
