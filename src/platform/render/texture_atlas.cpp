#include "platform/render/texture_atlas.hpp"

#include <algorithm>
#include <cstring>

namespace engine {

TextureAtlas::TextureAtlas(SDL_Renderer* renderer) : renderer_(renderer) {
  clear();
}

TextureAtlas::Page* TextureAtlas::new_page() {
  if (static_cast<int>(pages_.size()) >= kMaxPages) return nullptr;
  const int size = page_size(static_cast<int>(pages_.size()));
  TexturePtr t(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, size, size));
  if (!t) {
    unavailable_ = pages_.empty();  // a device whose textures are smaller: every image on its own
    return nullptr;
  }
  SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
  // Nothing is written until images arrive, each with a transparent ring of its own: the part of a
  // page no image uses is never filled (nor, with a software renderer, given memory).
  pages_.push_back({std::move(t), size, {}, 0});
  return &pages_.back();
}

bool TextureAtlas::place(Page& p, int w, int h, SDL_Rect& at) {
  w += kPadding;
  h += kPadding;
  if (w > p.size) return false;
  // The first shelf tall enough with room left on it; else a new shelf under the others.
  for (Shelf& s : p.shelves)
    if (h <= s.h && s.x + w <= p.size) {
      at = {s.x + kPadding, s.y + kPadding, w - kPadding, h - kPadding};
      s.x += w;
      return true;
    }
  if (p.next_y + h > p.size) return false;
  p.shelves.push_back({p.next_y, h, w});
  at = {kPadding, p.next_y + kPadding, w - kPadding, h - kPadding};
  p.next_y += h;
  return true;
}

TextureView TextureAtlas::add(SDL_Surface* image) {
  if (!image || unavailable_ || image->w > kMaxItem || image->h > kMaxItem) return {};
  SurfacePtr converted;
  SDL_Surface* src = image;
  if (image->format->format != SDL_PIXELFORMAT_RGBA32) {
    converted.reset(SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0));
    if (!converted) return {};
    src = converted.get();
  }
  SDL_Rect at;
  Page* page = nullptr;
  for (Page& p : pages_)
    if (place(p, src->w, src->h, at)) {
      page = &p;
      break;
    }
  if (!page) {
    page = new_page();
    if (!page || !place(*page, src->w, src->h, at)) {
      full_ = true;
      return {};
    }
  }
  // The image inside its padding, transparent, so that filtering at its edge blends with nothing.
  SDL_Rect ring{std::max(0, at.x - kPadding), std::max(0, at.y - kPadding), 0, 0};
  ring.w = std::min(page->size, at.x + at.w + kPadding) - ring.x;
  ring.h = std::min(page->size, at.y + at.h + kPadding) - ring.y;
  std::vector<Uint32> pixels(static_cast<std::size_t>(ring.w) * ring.h, 0);
  if (SDL_MUSTLOCK(src)) SDL_LockSurface(src);
  for (int y = 0; y < src->h; ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y + at.y - ring.y) * ring.w + (at.x - ring.x)],
                static_cast<const Uint8*>(src->pixels) + y * src->pitch,
                static_cast<std::size_t>(src->w) * 4);
  if (SDL_MUSTLOCK(src)) SDL_UnlockSurface(src);
  SDL_UpdateTexture(page->texture.get(), &ring, pixels.data(), ring.w * 4);
  // Half a texel in from the edge: filtering never reaches the padding, the image keeps its edge colour.
  const float n = static_cast<float>(page->size);
  return {page->texture.get(),
          src->w,
          src->h,
          {(at.x + 0.5f) / n, (at.y + 0.5f) / n},
          {(at.x + at.w - 0.5f) / n, (at.y + at.h - 0.5f) / n}};
}

void TextureAtlas::begin_frame() {
  ++frame_;
  // The wait counts from the last clear, not from the moment the atlas filled up: cleared at frame
  // 300 and full at 700, it empties at 900.
  if (full_ && frame_ - cleared_at_ >= kFramesBetweenClears) clear();
}

void TextureAtlas::clear() {
  pages_.clear();
  full_ = false;
  cleared_at_ = frame_;
  ++generation_;
  // No page is made until something is drawn: a window that is cleared twice as it opens uploads none.
  white_ = {};
}

TextureView TextureAtlas::white() {
  if (white_.texture || unavailable_) return white_;
  SurfacePtr patch(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32));
  if (patch) SDL_FillRect(patch.get(), nullptr, 0xFFFFFFFFu);
  white_ = add(patch.get());
  // The middle of the patch: no filtering reaches its edge.
  Vec2 mid = white_.map({0.5f, 0.5f});
  white_.uv_min = white_.uv_max = mid;
  return white_;
}

}  // namespace engine
