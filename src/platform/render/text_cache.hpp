// Text rasterised with SDL_ttf into textures, cached by text and style. A label whose text and
// size stay the same reuses its texture; entries nobody drew for a while are dropped.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/render/raster_cache.hpp"
#include "platform/render/sdl_handles.hpp"
#include "platform/render/texture_atlas.hpp"

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  int pixels = 16;  // font size in output pixels
  int outline = 0;  // outline width in output pixels; 0 for none
  SDL_Color fill{255, 255, 255, 255};
  SDL_Color outline_color{0, 0, 0, 255};
  int wrap_width = 0;  // pixels; 0 breaks lines only at '\n'
  TextAlign align = TextAlign::Center;
};

class TextCache {
 public:
  // The game's font: data/fonts/ first, then the system's copy of the same file.
  static std::filesystem::path default_font();

  // A font file opened, and its bytes hashed for the keys of the texts kept on disk: the part of a
  // start that needs no renderer, so it can run while one starts (SDL_ttf initialised, and no other
  // thread using it meanwhile).
  struct Font {
    std::filesystem::path file;
    FontPtr probe;  // at 16 pixels; null when the file does not open
    std::uint64_t hash = 0;
  };
  static Font open_font(std::filesystem::path file);

  // A font that cannot be opened is logged once; every label then draws nothing. Texts go into
  // `atlas` when they fit.
  TextCache(SDL_Renderer* renderer, TextureAtlas& atlas, RasterCache& raster_cache, Font font);

  bool has_font() const { return font_ok_; }
  // An empty view for empty text or without a font.
  TextureView text(const std::string& text, const TextStyle& style);
  // Call once per frame: drops texts not drawn for a few seconds.
  void end_frame();
  void clear() { entries_.clear(); }
  int loads() const { return loads_; }
  // Whether texts rasterised now are kept in the art cache on disk: those of a scene's first frame,
  // which a start waits for, but not every value a counting label passes through.
  void keep_on_disk(bool keep) { keep_on_disk_ = keep; }
  const RasterCache& raster_cache() const { return raster_cache_; }
  // Texts too large for the atlas given a texture of their own so far.
  int own_made() const { return own_made_; }

 private:
  TTF_Font* font(int pixels, int outline);
  SurfacePtr rasterise(const std::string& text, const TextStyle& style);

  struct Entry {
    TexturePtr own;  // texts too large for the atlas
    TextureView view;
    int generation = 0;
    long long last_used = 0;
  };
  SDL_Renderer* renderer_;
  TextureAtlas& atlas_;
  std::filesystem::path font_file_;
  bool font_ok_ = false;
  // Rasterised texts are kept on disk with the art: a second start reads a label's pixels.
  RasterCache& raster_cache_;
  bool keep_on_disk_ = false;
  std::uint64_t font_hash_ = 0;  // of the font file's bytes, part of every text's key
  std::map<std::pair<int, int>, FontPtr> fonts_;
  std::unordered_map<std::string, Entry> entries_;
  long long frame_ = 0;
  int loads_ = 0;
  int own_made_ = 0;
};

}  // namespace engine
