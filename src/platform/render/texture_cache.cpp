#include "platform/render/texture_cache.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/render/sprite_file.hpp"

namespace engine {

namespace {
constexpr int kMinRaster = 8;
constexpr int kMaxRaster = 2048;

SurfacePtr make_surface(int w, int h) {
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
}

// Magenta and black squares: a sprite that is missing shows, and nobody mistakes it for art.
SurfacePtr checker_surface() {
  SurfacePtr s = make_surface(8, 8);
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

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {
  SurfacePtr w = make_surface(1, 1);
  if (w) SDL_FillRect(w.get(), nullptr, SDL_MapRGBA(w->format, 255, 255, 255, 255));
  auto to_texture = [&](SurfacePtr s, TexturePtr& out, TextureView& view, SDL_ScaleMode mode) {
    if (!s) return;
    out.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
    if (!out) return;
    SDL_SetTextureBlendMode(out.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.get(), mode);
    view = {out.get(), s->w, s->h};
  };
  to_texture(std::move(w), white_tex_, white_, SDL_ScaleModeNearest);
  to_texture(checker_surface(), placeholder_tex_, placeholder_, SDL_ScaleModeNearest);
}

int TextureCache::raster_size(float pixels) {
  if (!(pixels > kMinRaster)) return kMinRaster;
  double steps = std::ceil(2.0 * std::log2(static_cast<double>(pixels)) - 1e-9);
  int size = static_cast<int>(std::lround(std::pow(2.0, steps / 2.0)));
  return std::clamp(size, kMinRaster, kMaxRaster);
}

TextureView TextureCache::keep(const std::string& key, SurfacePtr surface, bool smooth) {
  TexturePtr tex(SDL_CreateTextureFromSurface(renderer_, surface.get()));
  if (!tex) return placeholder_;
  SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex.get(), smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  TextureView view{tex.get(), surface->w, surface->h};
  textures_[key] = {std::move(tex), view};
  return view;
}

TextureView TextureCache::sprite(const Sprite& sprite, float pixels) {
  const SpriteFile& file = SpriteFile::lookup(sprite.path());
  if (!file.ok()) {
    SpriteFile::report_broken(sprite.path(), "no such image file");
    return placeholder_;
  }
  if (file.kind == SpriteFile::Kind::Png) {
    if (auto it = textures_.find(sprite.path()); it != textures_.end()) return it->second.second;
    ++loads_;
    SurfacePtr s(IMG_Load(file.file.string().c_str()));
    if (!s) {
      SpriteFile::report_broken(sprite.path(), IMG_GetError());
      textures_[sprite.path()] = {nullptr, placeholder_};
      return placeholder_;
    }
    return keep(sprite.path(), std::move(s), true);
  }
  int size = raster_size(pixels);
  std::string key = sprite.path() + '@' + std::to_string(size);
  if (auto it = textures_.find(key); it != textures_.end()) return it->second.second;
  ++loads_;
  float aspect = file.pixels.y / file.pixels.x;
  int w = aspect <= 1 ? size : std::max(1, static_cast<int>(std::lround(size / aspect)));
  int h = aspect <= 1 ? std::max(1, static_cast<int>(std::lround(size * aspect))) : size;
  SDL_RWops* rw = SDL_RWFromFile(file.file.string().c_str(), "rb");
  SurfacePtr s(rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr);
  if (rw) SDL_RWclose(rw);
  if (!s) {
    SpriteFile::report_broken(sprite.path(), "cannot rasterise the SVG");
    textures_[key] = {nullptr, placeholder_};
    return placeholder_;
  }
  return keep(key, std::move(s), true);
}

void TextureCache::clear() {
  textures_.clear();
}

}  // namespace engine
