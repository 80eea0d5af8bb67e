/*
 * Picks the drawables of a frame and their order, and offers two geometric tests for shapes that
 * would show nothing.
 */
#include "platform/render/drawable.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

std::vector<Drawable*> drawables_in_order(const World& world) {
  std::vector<Drawable*> out;
  world.visit([&](GameObject& o) {
    if (!o.active_in_hierarchy()) return false;
    for (auto& b : o.behaviours())
      if (auto* d = dynamic_cast<Drawable*>(b.get()); d && d->enabled() && !o.destroy_pending())
        out.push_back(d);
    return true;
  });
  // Stable: equal orders keep the depth-first order of the tree.
  std::stable_sort(out.begin(), out.end(),
                   [](const Drawable* a, const Drawable* b) { return a->sorting_order < b->sorting_order; });
  return out;
}

bool is_degenerate(const Transform& t) {
  // The determinant is the factor by which areas scale: scales of 0 and 5 give 0, while 0.001
  // twice gives about 1e-6 and passes.
  const Affine& a = t.world();
  return std::fabs(a.m[0][0] * a.m[1][1] - a.m[0][1] * a.m[1][0]) < 1e-12f;
}

bool outside_view(const Viewport& view, const Vec2* corners, int count) {
  // Needs at least one corner.
  Vec2 lo = corners[0], hi = corners[0];
  for (int i = 1; i < count; ++i) {
    lo = {std::min(lo.x, corners[i].x), std::min(lo.y, corners[i].y)};
    hi = {std::max(hi.x, corners[i].x), std::max(hi.y, corners[i].y)};
  }
  // Tests the bounding box, so touching the view's edge counts as inside.
  return hi.x < 0 || hi.y < 0 || lo.x > static_cast<float>(view.width) ||
         lo.y > static_cast<float>(view.height);
}

}  // namespace engine
