// Drawables that paint into a texture of their own before the frame is recorded (a pool's surface
// redrawing its camera's picture). The scene renderer runs those among the frame's drawables first, so
// that the frame's triangles can show what they painted.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/input/input.hpp"

namespace engine {

class Drawable;

class OffscreenPass {
 public:
  virtual ~OffscreenPass() = default;
  // The render target is the frame's when this is called and must be again when it returns.
  virtual void render_offscreen(SDL_Renderer* renderer, const Viewport& view) = 0;
};

// Runs the passes among `drawables` (the frame's, in draw order); whether there were any.
bool run_offscreen_passes(const std::vector<Drawable*>& drawables, SDL_Renderer* renderer,
                          const Viewport& view);

}  // namespace engine
