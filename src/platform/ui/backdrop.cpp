/*
 * Draws one quad over the whole view, its alpha rising with the unscaled time since on_enabled()
 * last ran.
 */
#include "platform/ui/backdrop.hpp"

#include <algorithm>

#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"

namespace engine {

ZB_REGISTER(Backdrop) {
  f.field("color", &Backdrop::color);
  f.field("fade", &Backdrop::fade_seconds);
  f.field("catchTaps", &Backdrop::catch_taps);
  f.field("order", &Backdrop::sorting_order);
}

void Backdrop::on_enabled() {
  shown_at_ = world().clock().unscaled_time();
}

void Backdrop::draw(RenderContext& ctx) {
  float k = 1;
  // A fade of zero or less skips the division and shows full colour at once.
  if (fade_seconds > 0)
    k = static_cast<float>(
        std::clamp((world().clock().unscaled_time() - shown_at_) / fade_seconds, 0.0, 1.0));
  Color c = color;
  // Halfway through the fade, the default alpha of 0.6 becomes 0.3.
  c.a *= k;
  if (c.a <= 0) return;
  const float w = static_cast<float>(ctx.view.width), h = static_cast<float>(ctx.view.height);
  const Vec2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  ctx.batch.quad(ctx.textures.white(), corners, to_sdl_color(c));
}

}  // namespace engine
