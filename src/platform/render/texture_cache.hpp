// Sprite textures for one renderer. SVGs are rasterised at about the size they cover on screen,
// rounded up to a step of the square root of two, so that a sprite drawn at a steady size (or one
// that a tween is scaling) is rasterised a handful of times, never per frame. PNGs load once.
// Small images go into the shared atlas.
//
// While loads are deferred, a sprite not yet loaded is only noted (and the placeholder returned);
// load_deferred() then rasterises everything noted at once on worker threads, through the on-disk
// raster cache, and uploads the results here on the renderer's thread. The scene renderer records a
// frame that way and records it again when anything was loaded, so a frame never shows a
// placeholder for art that exists.
#pragma once

#include <SDL.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/raster_cache.hpp"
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
  TextureView white() { return atlas_.white(); }
  TextureView placeholder() const { return placeholder_; }
  TextureAtlas& atlas() { return atlas_; }
  const TextureAtlas& atlas() const { return atlas_; }
  // Drops every rasterised sprite: the window's pixel density changed.
  void clear();

  void defer_loads(bool defer) { defer_ = defer; }
  // Loads what was asked for while deferred; false when nothing was. `meanwhile` runs on this thread
  // while the worker threads decode.
  bool load_deferred(const std::function<void()>& meanwhile = {});
  RasterCache& raster_cache() { return raster_cache_; }

  // A frame is being recorded: what it asks for counts as in use.
  void begin_frame() { ++frame_; }
  // Lets go of the textures of their own (art too large for the atlas) that the frame being recorded
  // did not ask for: a scene left behind keeps no backdrop or title art in memory. Art on the atlas
  // stays until the atlas empties itself.
  void release_unused();
  // Sprites that hold a texture of their own.
  int own_textures() const;

  // SVG rasterisations and PNG decodes so far.
  int loads() const { return loads_; }
  // Textures of their own made so far (one freed and another made at the same address is two).
  int own_made() const { return own_made_; }
  // Raster size for a sprite covering `pixels` on screen: half-octave steps for what the atlas takes,
  // the next multiple of 64 for larger art.
  static int raster_size(float pixels);

 private:
  struct Entry {
    TexturePtr own;  // images too large for the atlas
    TextureView view;
    int generation = 0;
    long long last_used = 0;
  };
  struct Request {
    std::string key, sprite_path;
    std::filesystem::path file;
    bool png = false;
    int w = 0, h = 0;
  };
  TextureView keep(const std::string& key, SurfacePtr surface);
  SurfacePtr decode(const Request& r);
  void store(const Request& r, SurfacePtr surface);

  SDL_Renderer* renderer_;
  RasterCache raster_cache_;
  bool defer_ = false;
  std::vector<Request> deferred_;
  TextureAtlas atlas_;
  std::unordered_map<std::string, Entry> textures_;
  TexturePtr placeholder_tex_;
  TextureView placeholder_;
  int loads_ = 0;
  int own_made_ = 0;
  long long frame_ = 0;
};

}  // namespace engine
