#include "platform/ui/label.hpp"

#include <algorithm>
#include <cmath>

#include "platform/data/type_registry.hpp"
#include "platform/ui/ui_rect.hpp"

namespace engine {

ZB_REGISTER(Label) {
  f.field("text", &Label::text);
  f.field("fontSize", &Label::font_size);
  f.field("color", &Label::color);
  f.field("align", &Label::align);
  f.field("outline", &Label::outline);
  f.field("outlineColor", &Label::outline_color);
  f.field("wrap", &Label::wrap);
  f.field("raycastTarget", &Label::raycast_target);
  f.field("order", &Label::sorting_order);
}

namespace {
// Font pixel sizes come in steps of 2^(1/8): a label being scaled by a tween is rasterised at a few
// sizes and drawn slightly scaled down in between, instead of once per frame.
int text_pixels(float wanted) {
  if (wanted <= 8) return std::max(1, static_cast<int>(std::ceil(wanted)));
  double step = std::ceil(8.0 * std::log2(static_cast<double>(wanted)) - 1e-6);
  return static_cast<int>(std::ceil(std::pow(2.0, step / 8.0) - 1e-6));
}
}  // namespace

void Label::draw(RenderContext& ctx) {
  if (text.empty() || color.a <= 0 || font_size <= 0 || is_degenerate(transform())) return;
  // Output pixels per unit of this object, measured along its y axis.
  Vec2 o = ctx.to_screen(transform().transform_point({0, 0, 0}));
  Vec2 up = ctx.to_screen(transform().transform_point({0, 1, 0}));
  float scale = distance(o, up);
  if (font_size * scale < 1) return;
  int px = text_pixels(font_size * scale);
  float k = px / font_size;  // texture pixels per unit of this object

  Bounds2 r = ui_rect_of(game_object());
  int col = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
  TextStyle style;
  style.pixels = px;
  style.outline = outline > 0 ? std::max(1, static_cast<int>(std::lround(outline * k))) : 0;
  Color opaque = color;
  opaque.a = 1;
  style.fill = to_sdl_color(opaque);
  style.outline_color = to_sdl_color(outline_color);
  style.wrap_width = wrap ? std::max(1, static_cast<int>(r.size().x * k)) : 0;
  style.align = col == 0 ? TextAlign::Left : col == 2 ? TextAlign::Right : TextAlign::Center;
  TextureView tex = ctx.text.text(text, style);
  if (!tex.texture) return;

  Vec2 size{tex.width / k, tex.height / k};
  float x = col == 0 ? r.min.x : col == 2 ? r.max.x - size.x : r.center().x - size.x * 0.5f;
  float y = row == 0 ? r.max.y : row == 2 ? r.min.y + size.y : r.center().y + size.y * 0.5f;
  Vec2 corners[4] = {{x, y}, {x + size.x, y}, {x + size.x, y - size.y}, {x, y - size.y}};
  Vec2 p[4];
  for (int i = 0; i < 4; ++i) p[i] = ctx.to_screen(transform().transform_point(Vec3(corners[i])));
  // Colours are baked into the texture; the vertex colour carries only the fade.
  ctx.batch.quad(tex, p, to_sdl_color({1, 1, 1, color.a}));
}

}  // namespace engine
