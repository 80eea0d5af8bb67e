#include "platform/render/sprite_renderer.hpp"

#include <algorithm>

#include "platform/data/type_registry.hpp"

namespace engine {

ZB_REGISTER(SpriteRenderer) {
  f.field("sprite", &SpriteRenderer::sprite);
  f.field("color", &SpriteRenderer::color);
  f.field("flipX", &SpriteRenderer::flip_x);
  f.field("flipY", &SpriteRenderer::flip_y);
  f.field("order", &SpriteRenderer::sorting_order);
  f.field("size", &SpriteRenderer::size);
  f.field("pivot", &SpriteRenderer::pivot);
}

Vec2 SpriteRenderer::local_size() const {
  if (size.x > 0 && size.y > 0) return size;
  return sprite.natural_size();
}

// Top-left, top-right, bottom-right, bottom-left of the unflipped sprite, matching texture (0,0)..(1,1).
void SpriteRenderer::local_corners(Vec3 (&out)[4]) const {
  Vec2 s = local_size();
  float x0 = -pivot.x * s.x, x1 = (1 - pivot.x) * s.x;
  float y0 = -pivot.y * s.y, y1 = (1 - pivot.y) * s.y;
  float fx = flip_x ? -1.0f : 1.0f, fy = flip_y ? -1.0f : 1.0f;
  out[0] = {x0 * fx, y1 * fy, 0};
  out[1] = {x1 * fx, y1 * fy, 0};
  out[2] = {x1 * fx, y0 * fy, 0};
  out[3] = {x0 * fx, y0 * fy, 0};
}

Bounds2 SpriteRenderer::bounds() const {
  Vec3 c[4];
  local_corners(c);
  Bounds2 b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (Vec3 p : c) {
    Vec2 w = transform().transform_point(p).xy();
    b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y)};
    b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y)};
  }
  return b;
}

void SpriteRenderer::draw(RenderContext& ctx) {
  if (!sprite || color.a <= 0 || is_degenerate(transform())) return;
  Vec3 c[4];
  local_corners(c);
  Vec2 p[4];
  for (int i = 0; i < 4; ++i) p[i] = ctx.to_screen(transform().transform_point(c[i]));
  float on_screen = std::max(distance(p[0], p[1]), distance(p[0], p[3]));
  if (on_screen < 0.05f) return;
  TextureView tex = ctx.textures.sprite(sprite, on_screen);
  ctx.batch.quad(tex, p, to_sdl_color(color));
}

}  // namespace engine
