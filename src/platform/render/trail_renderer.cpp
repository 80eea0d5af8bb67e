/*
 * Keeps a short history of an object's positions and draws it as a tapering strip. Each frame
 * advances the trail's own clock, drops expired points and may record a new one; draw() then has
 * build() turn the history into two vertices per point and two triangles per segment, and passes
 * them to the batch. Width and colour follow a point's age, not its distance along the strip.
 */
#include "platform/render/trail_renderer.hpp"

#include <algorithm>

#include "platform/data/type_registry.hpp"

namespace engine {

ZB_REGISTER(TrailRenderer) {
  f.field("time", &TrailRenderer::time);
  f.field("startWidth", &TrailRenderer::start_width);
  f.field("endWidth", &TrailRenderer::end_width);
  f.field("startColor", &TrailRenderer::start_color);
  f.field("endColor", &TrailRenderer::end_color);
  f.field("minDistance", &TrailRenderer::min_distance);
  f.field("order", &TrailRenderer::sorting_order);
}

namespace {
Color mix(Color a, Color b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}
constexpr float kSamePoint = 1e-5f;  // world units
}  // namespace

void TrailRenderer::on_start() {
  clear();
  record();
}

void TrailRenderer::on_frame() {
  now_ += world().clock().delta_time();
  // Points are stored oldest first, so all before the first one still alive have expired.
  auto alive = std::find_if(points_.begin(), points_.end(),
                            [&](const Point& p) { return now_ - p.born <= static_cast<double>(time); });
  points_.erase(points_.begin(), alive);
  record();
}

void TrailRenderer::record() {
  Vec2 at = transform().position().xy();
  // Measured from the last recorded point, not from the last frame, so slow movement adds up until
  // it is enough.
  if (points_.empty() || distance(points_.back().position, at) >= min_distance) points_.push_back({at, now_});
}

void TrailRenderer::build(const Viewport& view) {
  strip_.clear();
  ages_.clear();
  vertices_.clear();
  indices_.clear();
  // Also protects the division by `time` below.
  if (time <= 0) return;
  auto add = [&](Vec2 p, double born) {
    // Coincident points would give a segment without direction. The present position goes in
    // first, so when a point was recorded at the same place, the one with age zero stays.
    if (!strip_.empty() && distance(strip_.back(), p) < kSamePoint) return;
    strip_.push_back(p);
    ages_.push_back(std::clamp(static_cast<float>((now_ - born) / time), 0.0f, 1.0f));
  };
  add(transform().position().xy(), now_);
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) add(it->position, it->born);
  std::size_t n = strip_.size();
  if (n < 2) return;

  Vec2 normal;
  for (std::size_t i = 0; i < n; ++i) {
    // The normal at a joint halves the bend; a point that doubles straight back keeps the last one.
    Vec2 in = i > 0 ? (strip_[i - 1] - strip_[i]).normalized() : Vec2{};
    Vec2 out = i + 1 < n ? (strip_[i] - strip_[i + 1]).normalized() : Vec2{};
    Vec2 d = (in + out).normalized();
    // The normal is the direction turned by a quarter: along (1, 0) it is (0, 1).
    if (d.length_squared() > 0) normal = Vec2{-d.y, d.x};
    float half = lerp(start_width, end_width, ages_[i]) * 0.5f;
    SDL_Color c = to_sdl_color(mix(start_color, end_color, ages_[i]));
    Vec2 l = view.world_to_screen(strip_[i] + normal * half);
    Vec2 r = view.world_to_screen(strip_[i] - normal * half);
    vertices_.push_back({{l.x, l.y}, c, {0.5f, 0.5f}});
    vertices_.push_back({{r.x, r.y}, c, {0.5f, 0.5f}});
    if (i + 1 < n) {
      int k = static_cast<int>(2 * i);
      // Point i owns vertices 2i and 2i + 1, one on each side; the first segment gives the
      // triangles 0, 1, 3 and 0, 3, 2.
      for (int j : {k, k + 1, k + 3, k, k + 3, k + 2}) indices_.push_back(j);
    }
  }
}

void TrailRenderer::draw(RenderContext& ctx) {
  build(ctx.view);
  if (indices_.empty()) return;
  ctx.batch.add(ctx.textures.white(), vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                static_cast<int>(indices_.size()));
}

}  // namespace engine
