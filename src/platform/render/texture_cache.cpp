/*
 * Finds or makes the texture for a sprite at the size it has on screen. The size is rounded to a
 * raster step, which together with the path forms the key for an SVG; a miss decodes or rasterises
 * the file and passes the surface to keep(), which tries the atlas first and a separate texture
 * second. A file that cannot be found or read ends in the checkered placeholder, so callers need
 * no error path of their own.
 */
#include "platform/render/texture_cache.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/render/sprite_file.hpp"

namespace engine {

namespace {
constexpr int kMinRaster = 8;
constexpr int kMaxRaster = 2048;

// Magenta and black squares: a sprite that is missing shows, and nobody mistakes it for art.
SurfacePtr checker_surface() {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32));
  if (!s) return s;
  for (int y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < 8; ++x)
      row[x] = ((x / 4 + y / 4) % 2) ? SDL_MapRGBA(s->format, 0, 0, 0, 255)
                                     : SDL_MapRGBA(s->format, 255, 0, 255, 255);
  }
  return s;
}
}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer), atlas_(renderer) {
  // Its own texture: the squares stay sharp only without filtering.
  if (SurfacePtr s = checker_surface()) {
    placeholder_tex_.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
    if (placeholder_tex_) {
      SDL_SetTextureBlendMode(placeholder_tex_.get(), SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(placeholder_tex_.get(), SDL_ScaleModeNearest);
      placeholder_ = {placeholder_tex_.get(), s->w, s->h};
    }
  }
}

int TextureCache::raster_size(float pixels) {
  // Written as a negation so that NaN also ends up at the minimum.
  if (!(pixels > kMinRaster)) return kMinRaster;
  // Steps are half powers of two: 100 pixels give 13.29, rounded up to 14, so 2^7 = 128. The small
  // subtraction keeps an exact step where it is: without it, a rounding error could lift 128 to
  // the next step, 181.
  double steps = std::ceil(2.0 * std::log2(static_cast<double>(pixels)) - 1e-9);
  int size = static_cast<int>(std::lround(std::pow(2.0, steps / 2.0)));
  return std::clamp(size, kMinRaster, kMaxRaster);
}

TextureView TextureCache::keep(const std::string& key, SurfacePtr surface) {
  Entry e;
  e.generation = atlas_.generation();
  e.view = atlas_.add(surface.get());
  if (!e.view.texture) {
    e.own.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    if (!e.own) return placeholder_;
    SDL_SetTextureBlendMode(e.own.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.own.get(), SDL_ScaleModeLinear);
    e.view = {e.own.get(), surface->w, surface->h};
  }
  return (textures_[key] = std::move(e)).view;
}

TextureView TextureCache::sprite(const Sprite& sprite, float pixels) {
  const SpriteFile& file = SpriteFile::lookup(sprite.path());
  if (!file.ok()) {
    SpriteFile::report_broken(sprite.path(), "no such image file");
    return placeholder_;
  }
  int size = raster_size(pixels);
  // A PNG has one size; an SVG one per raster size.
  std::string key =
      file.kind == SpriteFile::Kind::Png ? sprite.path() : sprite.path() + '@' + std::to_string(size);
  if (auto it = textures_.find(key); it != textures_.end()) {
    const Entry& e = it->second;
    // Usable as it stands: a texture of its own, an entry remembered as broken, or a view from the
    // present atlas generation. Anything else falls through, is loaded again and replaces the old
    // entry.
    if (e.own || !e.view.texture || e.generation == atlas_.generation())
      return e.view.texture ? e.view : placeholder_;
  }
  ++loads_;
  SurfacePtr s;
  if (file.kind == SpriteFile::Kind::Png) {
    s.reset(IMG_Load(file.file.string().c_str()));
  } else {
    // The longer side gets `size` and the other follows: at 128, a 200x100 file becomes 128x64 and
    // a 100x200 file 64x128. The minimum of 1 keeps a very thin image from rounding to nothing.
    float aspect = file.pixels.y / file.pixels.x;
    int w = aspect <= 1 ? size : std::max(1, static_cast<int>(std::lround(size / aspect)));
    int h = aspect <= 1 ? std::max(1, static_cast<int>(std::lround(size * aspect))) : size;
    SDL_RWops* rw = SDL_RWFromFile(file.file.string().c_str(), "rb");
    s.reset(rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr);
    // IMG_LoadSizedSVG_RW leaves the stream open, so it is closed here whether or not the load
    // worked.
    if (rw) SDL_RWclose(rw);
  }
  if (!s) {
    SpriteFile::report_broken(sprite.path(), file.kind == SpriteFile::Kind::Png ? "cannot decode the PNG"
                                                                                : "cannot rasterise the SVG");
    textures_[key] = Entry{};  // remembered as broken: not tried again every frame
    return placeholder_;
  }
  return keep(key, std::move(s));
}

void TextureCache::clear() {
  textures_.clear();
  // Other caches that put images in this atlas notice through its generation; the placeholder has
  // its own texture and stays.
  atlas_.clear();
}

}  // namespace engine
