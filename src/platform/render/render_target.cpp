/*
 * Makes target textures on demand and keeps their owners on a doubly linked list, so that those of
 * one renderer can be destroyed together.
 */
#include "platform/render/render_target.hpp"

namespace engine {

namespace {
// Every live target, so that a closing window can take its textures back. Rendering is single-threaded.
RenderTarget* g_first = nullptr;
constexpr int kGrowStep = 64;

// Rounds up to a multiple of 64: 64 stays 64, 65 becomes 128.
int rounded_up(int v) {
  return (v + kGrowStep - 1) / kGrowStep * kGrowStep;
}
}  // namespace

RenderTarget::RenderTarget() {
  next_ = g_first;
  if (g_first) g_first->prev_ = this;
  g_first = this;
}

RenderTarget::~RenderTarget() {
  reset();
  if (prev_) prev_->next_ = next_;
  if (next_) next_->prev_ = prev_;
  if (g_first == this) g_first = next_;
}

void RenderTarget::reset() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  renderer_ = nullptr;
  w_ = h_ = 0;
}

SDL_Texture* RenderTarget::ensure(SDL_Renderer* renderer, int w, int h) {
  // A larger texture is kept when less is asked for, so callers must track the part they use.
  // Growing discards what was painted.
  if (texture_ && renderer == renderer_ && w <= w_ && h <= h_) return texture_;
  reset();
  if (!renderer || !SDL_RenderTargetSupported(renderer)) return nullptr;
  int tw = rounded_up(w > 0 ? w : 1), th = rounded_up(h > 0 ? h : 1);
  texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, tw, th);
  if (!texture_) return nullptr;
  renderer_ = renderer;
  w_ = tw;
  h_ = th;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
  return texture_;
}

// reset() leaves a target linked, so the walk can go on through it.
void RenderTarget::release_all(SDL_Renderer* renderer) {
  for (RenderTarget* t = g_first; t; t = t->next_)
    if (t->renderer_ == renderer) t->reset();
}

}  // namespace engine
