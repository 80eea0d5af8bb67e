/*
 * Picks out, in list order, the drawables that also paint offscreen, runs them, then puts the
 * renderer back on the target it had.
 */
#include "platform/render/offscreen_pass.hpp"

#include "platform/render/drawable.hpp"

namespace engine {

bool run_offscreen_passes(const std::vector<Drawable*>& drawables, SDL_Renderer* renderer,
                          const Viewport& view) {
  SDL_Texture* frame_target = nullptr;
  bool ran = false;
  for (Drawable* d : drawables)
    if (auto* p = dynamic_cast<OffscreenPass*>(d)) {
      // A null target is worth restoring too: it means the window.
      if (!ran) frame_target = SDL_GetRenderTarget(renderer);
      ran = true;
      p->render_offscreen(renderer, view);
    }
  if (ran) SDL_SetRenderTarget(renderer, frame_target);
  return ran;
}

}  // namespace engine
