#include "platform/render/pool_camera.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/render/drawable.hpp"

namespace engine {

ZB_REGISTER(PoolCamera) {
  f.field("droplets", &PoolCamera::droplets);
  f.field("blobRadius", &PoolCamera::blob_radius);
  f.field("threshold", &PoolCamera::threshold);
  f.field("sharpness", &PoolCamera::sharpness);
  f.field("maxPixels", &PoolCamera::max_pixels);
}

namespace {
constexpr int kBlobPixels = 64;

// Blob sums go into the alpha channel only; the colour stays the white the target was cleared to.
SDL_BlendMode accumulate() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}
// dst.a - src.a; the GL renderers need the colour and alpha operations to match.
SDL_BlendMode cut() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDOPERATION_REV_SUBTRACT, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDOPERATION_REV_SUBTRACT);
}
}  // namespace

SDL_Texture* PoolCamera::blob(SDL_Renderer* renderer) {
  bool fresh = blob_.texture() == nullptr;
  SDL_Texture* t = blob_.ensure(renderer, kBlobPixels, kBlobPixels);
  if (!t) return nullptr;
  if (!fresh && blob_filled_) return t;
  // (1 - r^2)^2: smooth at the rim, so overlapping blobs sum without creases.
  const int n = blob_.width();
  std::vector<Uint32> px(static_cast<std::size_t>(n) * static_cast<std::size_t>(blob_.height()), 0xffffff00u);
  const float c = (kBlobPixels - 1) * 0.5f;
  for (int y = 0; y < kBlobPixels; ++y)
    for (int x = 0; x < kBlobPixels; ++x) {
      float dx = (x - c) / c, dy = (y - c) / c;
      float r2 = dx * dx + dy * dy;
      float a = r2 < 1 ? (1 - r2) * (1 - r2) : 0;
      px[static_cast<std::size_t>(y * n + x)] = 0xffffff00u | static_cast<Uint32>(std::lround(a * 255));
    }
  SDL_UpdateTexture(t, nullptr, px.data(), n * 4);
  blob_filled_ = true;
  return t;
}

TextureView PoolCamera::picture() const {
  TextureView v;
  v.texture = mask_.texture();
  v.width = used_w_;
  v.height = used_h_;
  if (mask_.width() > 0 && mask_.height() > 0)
    v.uv_max = {static_cast<float>(used_w_) / static_cast<float>(mask_.width()),
                static_cast<float>(used_h_) / static_cast<float>(mask_.height())};
  return v;
}

void PoolCamera::redraw(SDL_Renderer* renderer, const Viewport& view) {
  drawn_ = true;
  ++redraws_;
  empty_ = true;
  if (!droplets || !renderer) return;
  std::vector<Vec2> at;
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (std::size_t i = 0; i < droplets->child_count(); ++i) {
    GameObject* d = droplets->child(i);
    // A drop hidden by scale (used up, carrying a routine) is no longer part of the surface.
    if (!d->active_in_hierarchy() || d->destroy_pending() || is_degenerate(d->transform())) continue;
    Vec2 p = d->transform().position().xy();
    at.push_back(p);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  if (at.empty()) return;
  const float r = std::max(blob_radius, 0.01f);
  min_ = lo - Vec2{r, r};
  max_ = hi + Vec2{r, r};
  Vec2 extent = max_ - min_;
  float ppu = view.pixels_per_unit();
  const float longest = std::max(extent.x, extent.y);
  if (longest * ppu > static_cast<float>(max_pixels)) ppu = static_cast<float>(max_pixels) / longest;
  used_w_ = std::max(1, static_cast<int>(std::ceil(extent.x * ppu)));
  used_h_ = std::max(1, static_cast<int>(std::ceil(extent.y * ppu)));
  // The picture covers whole pixels: its world box grows to match.
  max_ = {min_.x + static_cast<float>(used_w_) / ppu, max_.y};
  min_ = {min_.x, max_.y - static_cast<float>(used_h_) / ppu};

  SDL_Texture* field = field_.ensure(renderer, used_w_, used_h_);
  SDL_Texture* mask = mask_.ensure(renderer, used_w_, used_h_);
  SDL_Texture* b = blob(renderer);
  if (!field || !mask || !b) return;
  empty_ = false;
  // Target textures start without blending: shown as is, their transparent parts would be opaque white.
  SDL_SetTextureBlendMode(mask, SDL_BLENDMODE_BLEND);

  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  verts.reserve(at.size() * 4);
  idx.reserve(at.size() * 6);
  const float half = r * ppu;
  const SDL_Color white{255, 255, 255, 255};
  for (Vec2 p : at) {
    float x = (p.x - min_.x) * ppu, y = (max_.y - p.y) * ppu;
    int base = static_cast<int>(verts.size());
    verts.push_back({{x - half, y - half}, white, {0, 0}});
    verts.push_back({{x + half, y - half}, white, {1, 0}});
    verts.push_back({{x + half, y + half}, white, {1, 1}});
    verts.push_back({{x - half, y + half}, white, {0, 1}});
    for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
  }
  const SDL_Rect used{0, 0, used_w_, used_h_};

  fallback_ = SDL_SetTextureBlendMode(b, accumulate()) != 0 ||
              SDL_SetRenderDrawBlendMode(renderer, cut()) != 0 ||
              SDL_SetTextureBlendMode(field, accumulate()) != 0;
  if (fallback_) {
    // No custom blending (the software renderer): soft blobs straight into the picture.
    SDL_SetTextureBlendMode(b, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer, mask);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 0);
    SDL_RenderClear(renderer);
    SDL_RenderGeometry(renderer, b, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return;
  }
  SDL_SetRenderTarget(renderer, field);
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 0);
  SDL_RenderClear(renderer);
  SDL_RenderGeometry(renderer, b, verts.data(), static_cast<int>(verts.size()), idx.data(),
                     static_cast<int>(idx.size()));
  SDL_SetRenderDrawColor(renderer, 255, 255, 255,
                         static_cast<Uint8>(std::lround(std::clamp(threshold, 0.0f, 1.0f) * 255)));
  SDL_RenderFillRect(renderer, &used);

  // Added to itself `sharpness` times, what is left above the cut becomes a mask with a narrow soft edge.
  SDL_SetRenderTarget(renderer, mask);
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 0);
  SDL_RenderClear(renderer);
  for (int i = 0; i < std::max(1, sharpness); ++i) SDL_RenderCopy(renderer, field, &used, &used);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

}  // namespace engine
