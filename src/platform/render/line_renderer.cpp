/*
 * Draws a polyline as one quad per segment, with extra triangles at the bends. Points are first
 * brought into world space and measured along the line, because width and colour depend on the
 * distance travelled and not on the point's index. Fewer than two points, or points that all
 * coincide, draw nothing.
 */
#include "platform/render/line_renderer.hpp"

#include "platform/data/type_registry.hpp"

namespace engine {

ZB_REGISTER(LineRenderer) {
  f.field("positions", &LineRenderer::positions);
  f.field("startWidth", &LineRenderer::start_width);
  f.field("endWidth", &LineRenderer::end_width);
  f.field("startColor", &LineRenderer::start_color);
  f.field("endColor", &LineRenderer::end_color);
  f.field("worldSpace", &LineRenderer::world_space);
  f.field("order", &LineRenderer::sorting_order);
}

namespace {
Color mix(Color a, Color b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}
}  // namespace

void LineRenderer::draw(RenderContext& ctx) {
  std::size_t n = positions.size();
  if (n < 2) return;
  std::vector<Vec2> pts(n);
  for (std::size_t i = 0; i < n; ++i)
    pts[i] = (world_space ? positions[i] : transform().transform_point(positions[i])).xy();
  std::vector<float> along(n, 0);
  // Segments 1 and 3 long give 0, 1, 4. The middle point is then at 0.25, where a width running
  // from 0.1 to 0.5 is 0.2.
  for (std::size_t i = 1; i < n; ++i) along[i] = along[i - 1] + distance(pts[i - 1], pts[i]);
  float total = along.back();
  // Also guards the divisions by the total below.
  if (total <= 0) return;

  TextureView white = ctx.textures.white();
  auto vertex = [&](Vec2 world, Color c) {
    Vec2 s = ctx.to_screen(Vec3(world));
    return SDL_Vertex{{s.x, s.y}, to_sdl_color(c), {0.5f, 0.5f}};
  };
  Vec2 prev_normal;
  bool have_prev = false;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    Vec2 d = pts[i + 1] - pts[i];
    // A repeated point has no direction. Skipping it leaves the previous normal in place, so the
    // next real segment still gets its joint.
    if (d.length_squared() <= 0) continue;
    // Corners are offset in world units before conversion to the screen, so the line's width
    // follows the view's zoom.
    Vec2 nrm = Vec2{-d.y, d.x}.normalized();
    float t0 = along[i] / total, t1 = along[i + 1] / total;
    float w0 = lerp(start_width, end_width, t0) * 0.5f, w1 = lerp(start_width, end_width, t1) * 0.5f;
    Color c0 = mix(start_color, end_color, t0), c1 = mix(start_color, end_color, t1);
    SDL_Vertex v[4] = {vertex(pts[i] + nrm * w0, c0), vertex(pts[i + 1] + nrm * w1, c1),
                       vertex(pts[i + 1] - nrm * w1, c1), vertex(pts[i] - nrm * w0, c0)};
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    ctx.batch.add(white, v, 4, kQuad, 6);
    // Fill the wedge a bend opens on its outer side, so thick lines show no notch at the joint.
    if (have_prev) {
      SDL_Vertex j[5] = {vertex(pts[i], c0), vertex(pts[i] + prev_normal * w0, c0),
                         vertex(pts[i] + nrm * w0, c0), vertex(pts[i] - prev_normal * w0, c0),
                         vertex(pts[i] - nrm * w0, c0)};
      // One triangle is laid on each side of the joint, so the direction of the bend need not be
      // worked out; the one on the inner side falls where the segments already overlap.
      static const int kJoint[6] = {0, 1, 2, 0, 3, 4};
      ctx.batch.add(white, j, 5, kJoint, 6);
    }
    prev_normal = nrm;
    have_prev = true;
  }
}

}  // namespace engine
