// Sprite textures for one renderer. SVGs are rasterised at about the size they cover on screen,
// rounded up to a step of the square root of two, so that a sprite drawn at a steady size (or one
// that a tween is scaling) is rasterised a handful of times, never per frame. PNGs load once.
// Small images go into the shared atlas.
#pragma once

#include <SDL.h>

#include <string>
#include <unordered_map>

#include "platform/render/sdl_handles.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/texture_atlas.hpp"

namespace engine {

class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer);

  // `pixels`: the longer side of the sprite on screen. A missing or broken file gives the placeholder.
  TextureView sprite(const Sprite& sprite, float pixels);
  // A white patch for untextured geometry (lines, plain images, particles).
  TextureView white() const { return atlas_.white(); }
  TextureView placeholder() const { return placeholder_; }
  TextureAtlas& atlas() { return atlas_; }
  // Drops every rasterised sprite: the window's pixel density changed.
  void clear();

  // SVG rasterisations and PNG decodes so far.
  int loads() const { return loads_; }
  // Raster size for a sprite covering `pixels` on screen.
  static int raster_size(float pixels);

 private:
  struct Entry {
    TexturePtr own;  // images too large for the atlas
    TextureView view;
    int generation = 0;
  };
  TextureView keep(const std::string& key, SurfacePtr surface);

  SDL_Renderer* renderer_;
  TextureAtlas atlas_;
  std::unordered_map<std::string, Entry> textures_;
  TexturePtr placeholder_tex_;
  TextureView placeholder_;
  int loads_ = 0;
};

}  // namespace engine
