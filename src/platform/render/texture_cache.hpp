// Sprite textures for one renderer. SVGs are rasterised at about the size they cover on screen,
// rounded up to a step of the square root of two, so that a sprite drawn at a steady size (or one
// that a tween is scaling) is rasterised a handful of times, never per frame. PNGs load once.
#pragma once

#include <SDL.h>

#include <string>
#include <unordered_map>

#include "platform/render/sdl_handles.hpp"
#include "platform/render/sprite.hpp"

namespace engine {

struct TextureView {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
};

class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer);

  // `pixels`: the longer side of the sprite on screen. A missing or broken file gives the placeholder.
  TextureView sprite(const Sprite& sprite, float pixels);
  // A white texel for untextured geometry (lines, plain images, particles).
  TextureView white() const { return white_; }
  TextureView placeholder() const { return placeholder_; }
  // Drops every rasterised sprite: the window's pixel density changed.
  void clear();

  // SVG rasterisations and PNG decodes so far.
  int loads() const { return loads_; }
  // Raster size for a sprite covering `pixels` on screen.
  static int raster_size(float pixels);

 private:
  TextureView keep(const std::string& key, SurfacePtr surface, bool smooth);

  SDL_Renderer* renderer_;
  std::unordered_map<std::string, std::pair<TexturePtr, TextureView>> textures_;
  TexturePtr white_tex_, placeholder_tex_;
  TextureView white_, placeholder_;
  int loads_ = 0;
};

}  // namespace engine
