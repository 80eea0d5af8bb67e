#include "platform/render/sprite_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/data/type_registry.hpp"
#include "platform/physics/affine_2d.hpp"

namespace engine {

ZB_REGISTER(SpriteRenderer) {
  f.field("sprite", &SpriteRenderer::sprite);
  f.field("color", &SpriteRenderer::color);
  f.field("flipX", &SpriteRenderer::flip_x);
  f.field("flipY", &SpriteRenderer::flip_y);
  f.field("order", &SpriteRenderer::sorting_order);
  f.field("size", &SpriteRenderer::size);
  f.field("pivot", &SpriteRenderer::pivot);
  f.field("faceCamera", &SpriteRenderer::face_camera);
}

namespace {
// Below this share of |sx * sy| the projected frame is edge-on and its determinant says nothing.
constexpr float kEdgeOn = 1e-3f;

// The 2D frame a face-on sprite is drawn in. The angle is the one physics gives a body (pose_of), so a
// face-on sprite turns with its collider. A mirror shows as a negative projected determinant; edge-on
// (a tilt of 90 degrees about x) there is none to read, and the sprite is kept upright, which is what a
// y rotation of 180 under such a tilt means.
Affine2D face_on_frame(const Transform& t) {
  Affine2D projected = Affine2D::project(t.world());
  float angle = pose_of(projected).angle;
  Vec3 s = t.lossy_scale();
  float sx = std::fabs(s.x), sy = std::fabs(s.y);
  float co = std::cos(angle), si = std::sin(angle);
  float det = projected.determinant();
  float mirror = std::fabs(det) > kEdgeOn * sx * sy ? (det < 0 ? -1.0f : 1.0f) : (co < 0 ? -1.0f : 1.0f);
  Affine2D f;
  f.a = co * sx;
  f.c = si * sx;
  f.b = -si * sy * mirror;
  f.d = co * sy * mirror;
  // Tilted past 90 degrees about x, the frame reads as turned upside down; a picture facing the camera
  // is shown mirrored side to side instead, the same image turned half round, so it stays upright.
  if (mirror < 0 && f.d < 0) {
    f.a = -f.a;
    f.b = -f.b;
    f.c = -f.c;
    f.d = -f.d;
  }
  f.t = projected.t;
  return f;
}
}  // namespace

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

bool SpriteRenderer::world_corners(Vec2 (&out)[4]) const {
  Vec3 c[4];
  local_corners(c);
  if (face_camera) {
    Affine2D f = face_on_frame(transform());
    for (int i = 0; i < 4; ++i) out[i] = f.apply(c[i].xy());
    return std::fabs(f.determinant()) >= 1e-12f;
  }
  for (int i = 0; i < 4; ++i) out[i] = transform().transform_point(c[i]).xy();
  return !is_degenerate(transform());
}

Bounds2 SpriteRenderer::bounds() const {
  Vec2 c[4];
  world_corners(c);
  Bounds2 b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (Vec2 w : c) {
    b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y)};
    b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y)};
  }
  return b;
}

void SpriteRenderer::draw(RenderContext& ctx) {
  if (!sprite || color.a <= 0) return;
  Vec2 w[4];
  if (!world_corners(w)) return;
  Vec2 p[4];
  for (int i = 0; i < 4; ++i) p[i] = ctx.view.world_to_screen(w[i]);
  float on_screen = std::max(distance(p[0], p[1]), distance(p[0], p[3]));
  if (on_screen < 0.05f || outside_view(ctx.view, p, 4)) return;
  TextureView tex = ctx.textures.sprite(sprite, on_screen);
  ctx.batch.quad(tex, p, to_sdl_color(color));
}

}  // namespace engine
