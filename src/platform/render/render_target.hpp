// A texture that can be drawn into (SDL_TEXTUREACCESS_TARGET), kept by a behaviour rather than by the
// renderer. The scene outlives the window, so every target registers itself and the window hands its
// targets back (release_all) before it destroys its renderer; a target asked for again afterwards
// simply makes a new texture.
#pragma once

#include <SDL.h>

namespace engine {

class RenderTarget {
 public:
  RenderTarget();
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // A texture of at least w x h pixels on `renderer`, transparent-white where never drawn; grows in
  // steps so that a pool swelling by a few pixels does not make a new one each frame. Null when the
  // renderer cannot draw into textures.
  SDL_Texture* ensure(SDL_Renderer* renderer, int w, int h);
  SDL_Texture* texture() const { return texture_; }
  int width() const { return w_; }
  int height() const { return h_; }
  void reset();

  // Drops every target's texture on `renderer`; the window calls it before destroying its renderer.
  static void release_all(SDL_Renderer* renderer);

 private:
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int w_ = 0, h_ = 0;
  RenderTarget* next_ = nullptr;
  RenderTarget* prev_ = nullptr;
};

}  // namespace engine
