/*
 * Draws a sprite or a plain colour into the object's rectangle, whole or cut down by the fill.
 * Drawing settles the colour and leaves early when nothing would show, then projects the
 * rectangle's corners to pick a texture of fitting size. A partial radial fill becomes a triangle
 * fan, and the other cases end in one quad. Both take texture coordinates from the position on the
 * full rectangle, so a fill crops the picture instead of squeezing it.
 */
#include "platform/ui/image.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/time/tween.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_rect.hpp"

namespace engine {

ZB_REGISTER(Image) {
  f.field("sprite", &Image::sprite);
  f.field("color", &Image::color);
  f.field("fillMethod", &Image::fill_method);
  f.field("fillAmount", &Image::fill_amount);
  f.field("fillOrigin", &Image::fill_origin);
  f.field("fillClockwise", &Image::fill_clockwise);
  f.field("raycastTarget", &Image::raycast_target);
  f.field("order", &Image::sorting_order);
}

// The setter holds a Ref and tests it on each call, so a step that finds the image gone writes
// nothing.
Tween& tween_alpha(World& world, Image& image, float to, float duration) {
  Ref<Image> target(image);
  return world.tweens().value(image.game_object(), image.alpha(), to, duration, [target](float a) {
    if (target) target->set_alpha(a);
  });
}

namespace {
// Boundary point of the rectangle in direction `angle` (radians) from its centre.
Vec2 edge_point(const Bounds2& r, float angle) {
  Vec2 c = r.center(), half = r.size() * 0.5f;
  Vec2 d{std::cos(angle), std::sin(angle)};
  // The ray leaves through whichever side it meets first, hence the smaller distance. A ray nearly
  // parallel to an axis gets a huge distance there, which avoids dividing by zero.
  float tx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f;
  float ty = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f;
  return c + d * std::min(tx, ty);
}
}  // namespace

void Image::draw(RenderContext& ctx) {
  // Works on a copy, so the tint of a disabled button does not pile up in the stored colour from
  // frame to frame.
  Color c = color;
  if (auto* b = game_object().get_component<Button>(); b && !b->interactable)
    c = {c.r * b->disabled_color.r, c.g * b->disabled_color.g, c.b * b->disabled_color.b,
         c.a * b->disabled_color.a};
  float fill = std::clamp(fill_amount, 0.0f, 1.0f);
  if (c.a <= 0 || (fill_method != Fill::None && fill <= 0) || is_degenerate(transform())) return;
  Bounds2 r = ui_rect_of(game_object());
  Vec2 size = r.size();
  if (size.x <= 0 || size.y <= 0) return;

  auto screen = [&](Vec2 local) { return ctx.to_screen(transform().transform_point(Vec3(local))); };
  Vec2 tl = screen({r.min.x, r.max.y}), tr = screen({r.max.x, r.max.y}), bl = screen({r.min.x, r.min.y});
  const Vec2 outline[4] = {tl, tr, screen({r.max.x, r.min.y}), bl};
  if (outside_view(ctx.view, outline, 4)) return;
  // The longer projected side is the size asked for, so the sprite's resolution follows its scale
  // on screen.
  TextureView tex = sprite ? ctx.textures.sprite(sprite, std::max(distance(tl, tr), distance(tl, bl)))
                           : ctx.textures.white();
  SDL_Color col = to_sdl_color(c);
  // Texture coordinates follow the position on the rectangle, v downwards.
  auto uv = [&](Vec2 local) { return Vec2{(local.x - r.min.x) / size.x, 1 - (local.y - r.min.y) / size.y}; };

  if (fill_method == Fill::Radial && fill < 1) {
    float start = fill_origin == 1 ? 0.0f : fill_origin == 2 ? kPi / 2 : fill_origin == 3 ? kPi : -kPi / 2;
    // Angles grow anticlockwise with y up, so a clockwise hand has a negative sweep. It cannot be
    // zero here, because an empty fill has already returned.
    float sweep = fill * 2 * kPi * (fill_clockwise ? -1.0f : 1.0f);
    // The fan's rim: the start and end of the sweep and every corner passed on the way.
    std::vector<float> angles{start};
    Vec2 half = size * 0.5f;
    float corner = std::atan2(half.y, half.x);
    std::vector<float> corners;
    for (float k : {corner, kPi - corner, kPi + corner, 2 * kPi - corner}) {
      for (float turn : {-2 * kPi, 0.0f, 2 * kPi}) {
        float a = k + turn;
        // Share of the sweep at which the corner is passed, whichever way the hand turns. On a
        // square with origin 0, clockwise and half full, the sweep runs from -90 to -270 degrees
        // and meets corners at -135 (0.25) and -225 (0.75).
        float rel = (a - start) / sweep;
        if (rel > 0 && rel < 1) corners.push_back(a);
      }
    }
    std::sort(corners.begin(), corners.end(),
              [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
    angles.insert(angles.end(), corners.begin(), corners.end());
    angles.push_back(start + sweep);
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    auto vert = [&](Vec2 local) {
      Vec2 s = screen(local), t = uv(local);
      v.push_back({{s.x, s.y}, col, {t.x, t.y}});
    };
    vert(r.center());
    for (float a : angles) vert(edge_point(r, a));
    for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    ctx.batch.add(tex, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
    return;
  }

  Bounds2 shown = r;
  // With x from -100 to 100 and a fill of 0.25, origin 0 shows -100 to -50 and origin 1 shows 50
  // to 100. A full radial fill matches neither branch and keeps the whole rectangle.
  if (fill_method == Fill::Horizontal) {
    if (fill_origin == 1)
      shown.min.x = r.max.x - size.x * fill;
    else
      shown.max.x = r.min.x + size.x * fill;
  } else if (fill_method == Fill::Vertical) {
    if (fill_origin == 1)
      shown.min.y = r.max.y - size.y * fill;
    else
      shown.max.y = r.min.y + size.y * fill;
  }
  Vec2 corners[4] = {{shown.min.x, shown.max.y},
                     {shown.max.x, shown.max.y},
                     {shown.max.x, shown.min.y},
                     {shown.min.x, shown.min.y}};
  Vec2 p[4], t[4];
  for (int i = 0; i < 4; ++i) {
    p[i] = screen(corners[i]);
    t[i] = uv(corners[i]);
  }
  ctx.batch.quad(tex, p, t, col);
}

}  // namespace engine
