#include "platform/render/texture_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "platform/object/world.hpp"
#include "platform/render/sprite_file.hpp"

namespace engine {

namespace {
constexpr int kMinRaster = 8;
constexpr int kMaxRaster = 2048;
constexpr unsigned kMaxWorkers = 8;
constexpr int kLargeStep = 64;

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
bool fully_opaque(SDL_Surface* s) {
  const SDL_PixelFormat* f = s->format;
  if (f->BytesPerPixel != 4 || !f->Amask) return f->Amask == 0 && !SDL_ISPIXELFORMAT_INDEXED(f->format);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & f->Amask) != f->Amask) return false;
  }
  return true;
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
  if (!(pixels > kMinRaster)) return kMinRaster;
  // Art too large for the atlas (a backdrop, a title) has a texture of its own: rasterised to the next
  // 64 pixels rather than the next half octave, it takes up to half less memory, and a window dragged
  // to a new size rasterises it again once per 64 pixels at most.
  if (pixels > TextureAtlas::kMaxItem)
    return std::clamp(static_cast<int>(std::ceil(pixels / kLargeStep - 1e-3)) * kLargeStep, kMinRaster,
                      kMaxRaster);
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
    ++own_made_;
    SDL_SetTextureBlendMode(e.own.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.own.get(), SDL_ScaleModeLinear);
    e.view = {e.own.get(), surface->w, surface->h};
    e.view.opaque = fully_opaque(surface.get());
  }
  e.last_used = frame_;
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
    Entry& e = it->second;
    e.last_used = frame_;
    if (e.own || !e.view.texture || e.generation == atlas_.generation())
      return e.view.texture ? e.view : placeholder_;
  }
  Request r{key, sprite.path(), file.file, file.kind == SpriteFile::Kind::Png};
  if (!r.png) {
    float aspect = file.pixels.y / file.pixels.x;
    r.w = aspect <= 1 ? size : std::max(1, static_cast<int>(std::lround(size / aspect)));
    r.h = aspect <= 1 ? std::max(1, static_cast<int>(std::lround(size * aspect))) : size;
  }
  if (defer_) {
    if (std::none_of(deferred_.begin(), deferred_.end(), [&](const Request& d) { return d.key == key; }))
      deferred_.push_back(std::move(r));
    return placeholder_;
  }
  ++loads_;
  SurfacePtr s = decode(r);
  store(r, std::move(s));
  return textures_[key].view.texture ? textures_[key].view : placeholder_;
}

SurfacePtr TextureCache::decode(const Request& r) {
  if (r.png) return SurfacePtr(IMG_Load(r.file.string().c_str()));
  return raster_cache_.load(r.file, r.w, r.h);
}

void TextureCache::store(const Request& r, SurfacePtr s) {
  if (!s) {
    SpriteFile::report_broken(r.sprite_path, r.png ? "cannot decode the PNG" : "cannot rasterise the SVG");
    textures_[r.key] = Entry{};  // remembered as broken: not tried again every frame
    return;
  }
  keep(r.key, std::move(s));
}

bool TextureCache::load_deferred(const std::function<void()>& meanwhile) {
  if (deferred_.empty()) return false;
  std::vector<Request> work = std::move(deferred_);
  deferred_.clear();
  std::vector<SurfacePtr> done(work.size());
  // Decoding needs no renderer: it runs on worker threads; textures are made here, on this one.
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i; (i = next++) < work.size();) done[i] = decode(work[i]);
  };
  unsigned helpers = std::min<unsigned>({std::max(1u, std::thread::hardware_concurrency()), kMaxWorkers,
                                         static_cast<unsigned>(work.size())}) -
                     1;
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < helpers; ++i)
    threads.emplace_back([&] {
      worker();
      // SDL keeps each thread's error text in storage of its own that a thread it did not start
      // must hand back itself.
      SDL_TLSCleanup();
    });
  if (meanwhile) meanwhile();
  worker();
  for (auto& t : threads) t.join();
  // Tallest first: the atlas fills shelf by shelf, and images of a height share a shelf with little
  // left over above the shorter ones.
  std::vector<std::size_t> order(work.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return (done[a] ? done[a]->h : 0) > (done[b] ? done[b]->h : 0);
  });
  for (std::size_t i : order) {
    ++loads_;
    store(work[i], std::move(done[i]));
  }
  if (std::string why = raster_cache_.take_write_error(); !why.empty())
    if (World* w = World::current()) w->log().write("Art cache: " + why);
#if defined(__GLIBC__)
  // The decoded images are on textures now: the heap they leave behind goes back to the system.
  malloc_trim(0);
#endif
  return true;
}

void TextureCache::release_unused() {
  std::erase_if(textures_, [&](const auto& kv) { return kv.second.own && kv.second.last_used != frame_; });
}

int TextureCache::own_textures() const {
  return static_cast<int>(
      std::count_if(textures_.begin(), textures_.end(), [](const auto& kv) { return kv.second.own != nullptr; }));
}

void TextureCache::clear() {
  textures_.clear();
  // Other caches that put images in this atlas notice through its generation; the placeholder has
  // its own texture and stays.
  atlas_.clear();
}

}  // namespace engine
