// Small images (sprites, texts) share a few large textures, so that a frame of many different
// sprites and labels is still a handful of draw calls. Pages fill up shelf by shelf (an image takes the
// first shelf tall enough with room left on it) and are never compacted. Once every page is full, new images
// get textures of their own, and now and then (not more often than every kFramesBetweenClears) the atlas
// empties itself before a frame, and the caches rasterise again what is still drawn. The first two pages are
// small, since a menu or a level needs little more than one (a level's art and texts overflow it a little: a
// second small page holds that in a quarter of a large one's memory); later pages are full size, so memory
// follows what the scenes really draw.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/math/vec.hpp"
#include "platform/render/sdl_handles.hpp"

namespace engine {

// An image on a texture: the whole texture, or a rectangle of an atlas page.
struct TextureView {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;        // of the image, in pixels
  Vec2 uv_min{0, 0}, uv_max{1, 1};  // where the image lies on the texture
  // Every pixel fully opaque, on a texture of its own: drawn without a tint's alpha it needs no blending.
  bool opaque = false;

  // 0..1 across the image -> texture coordinates.
  Vec2 map(Vec2 uv) const { return {lerp(uv_min.x, uv_max.x, uv.x), lerp(uv_min.y, uv_max.y, uv.y)}; }
};

class TextureAtlas {
 public:
  static constexpr int kSmallPageSize = 1024;
  static constexpr int kPageSize = 2048;
  static constexpr int kSmallPages = 2;
  static constexpr int kMaxPages = 4;
  // The side of page `index` (0 for the first).
  static constexpr int page_size(int index) { return index < kSmallPages ? kSmallPageSize : kPageSize; }
  static constexpr int kMaxItem = 512;  // larger images get a texture of their own
  static constexpr int kPadding = 2;
  static constexpr int kFramesBetweenClears = 600;

  explicit TextureAtlas(SDL_Renderer* renderer);

  // Copies the image onto a page. Null view if it is too large, if every page is full, or if the
  // renderer cannot make textures that large.
  TextureView add(SDL_Surface* image);
  // A white patch for untextured geometry (put on a page the first time it is asked for).
  TextureView white();
  // Counts the times the atlas was emptied: views from an earlier generation are gone.
  int generation() const { return generation_; }
  void begin_frame();
  void clear();

 private:
  struct Shelf {
    int y, h, x;  // top, height, and the width used so far
  };
  struct Page {
    TexturePtr texture;
    int size = 0;
    std::vector<Shelf> shelves;
    int next_y = 0;  // where the next shelf starts
  };
  Page* new_page();
  bool place(Page& p, int w, int h, SDL_Rect& at);

  SDL_Renderer* renderer_;
  std::vector<Page> pages_;
  TextureView white_;
  int generation_ = 0;
  bool full_ = false;
  bool unavailable_ = false;
  long long frame_ = 0, cleared_at_ = 0;
};

}  // namespace engine
