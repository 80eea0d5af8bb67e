/*
 * Draws the camera's one mask up to three times, tinted and shifted down, to give the liquid its
 * bands. The offscreen step comes first in a frame: it refreshes the picture and its world box,
 * which draw then only reads to place its quads.
 */
#include "platform/render/pool_surface.hpp"

#include "platform/data/type_registry.hpp"

namespace engine {

ZB_REGISTER(PoolSurface) {
  f.field("camera", &PoolSurface::camera);
  f.field("color", &PoolSurface::color);
  f.field("highlight", &PoolSurface::highlight);
  f.field("deep", &PoolSurface::deep);
  f.field("highlightDepth", &PoolSurface::highlight_depth);
  f.field("deepDepth", &PoolSurface::deep_depth);
  f.field("order", &PoolSurface::sorting_order);
}

void PoolSurface::render_offscreen(SDL_Renderer* renderer, const Viewport& view) {
  if (!camera) return;
  if (camera->active_and_enabled() || !camera->drawn()) camera->redraw(renderer, view);
}

void PoolSurface::draw(RenderContext& ctx) {
  if (!camera || !camera->has_picture()) return;
  TextureView pic = camera->picture();
  Vec2 lo = camera->picture_min(), hi = camera->picture_max();
  // Each layer is the same mask moved down: what the layer above leaves uncovered is its band.
  auto layer = [&](Color c, float down) {
    if (c.a <= 0) return;
    Vec2 p[4] = {ctx.view.world_to_screen({lo.x, hi.y - down}), ctx.view.world_to_screen({hi.x, hi.y - down}),
                 ctx.view.world_to_screen({hi.x, lo.y - down}),
                 ctx.view.world_to_screen({lo.x, lo.y - down})};
    ctx.batch.quad(pic, p, to_sdl_color(c));
  };
  // Later layers cover earlier ones, so the order matters. With the defaults the top 0.05 units
  // stay highlight, the next 0.30 show color, and deep fills the rest.
  layer(highlight, 0);
  layer(color, highlight_depth);
  layer(deep, deep_depth);
}

}  // namespace engine
