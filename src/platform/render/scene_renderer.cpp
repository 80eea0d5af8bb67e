#include "platform/render/scene_renderer.hpp"

#include "platform/render/camera.hpp"
#include "platform/render/drawable.hpp"
#include "platform/render/offscreen_pass.hpp"

namespace engine {

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, TextCache::Font font)
    : renderer_(renderer),
      textures_(renderer),
      text_(renderer, textures_.atlas(), textures_.raster_cache(), std::move(font)) {}

void SceneRenderer::build(World& world, const Viewport& view) {
  batch_.clear();
  textures_.atlas().begin_frame();
  textures_.begin_frame();
  Camera* cam = Camera::main(world);
  background_ = cam ? cam->background : kDefaultBackground;
  // A camera shake moves the world's picture only: the user interface, and the pointer's aim, stay put.
  Viewport shaken = shaken_viewport(world, view);
  const std::vector<Drawable*> drawables = drawables_in_order(world);
  painted_offscreen_ = run_offscreen_passes(drawables, renderer_, shaken);
  RenderContext still{view, textures_, text_, batch_};
  RenderContext moved{shaken, textures_, text_, batch_};
  auto record = [&] {
    for (Drawable* d : drawables) d->draw(d->sorting_order < kUiSortingOrder ? moved : still);
  };
  // Art the frame needs and does not have yet is rasterised all at once, in parallel; the frame is
  // then recorded again with it. The texts of a scene's first frame are kept on disk for the next start.
  text_.keep_on_disk(world.scene_loads() != scene_loads_);
  textures_.defer_loads(true);
  record();
  textures_.defer_loads(false);
  if (textures_.load_deferred([this] { warm_up(); })) {
    batch_.clear();
    record();
  }
  text_.end_frame();
  // The first frame of a new scene holds what that scene draws: the art only the last one drew goes.
  if (world.scene_loads() != scene_loads_) {
    if (scene_loads_ >= 0) textures_.release_unused();
    scene_loads_ = world.scene_loads();
  }
}

void SceneRenderer::warm_up() {
  if (warmed_up_) return;
  warmed_up_ = true;
  // A software rasteriser compiles its code for textured, blended triangles at the first such draw:
  // one that covers no pixel has it done while the worker threads decode the first frame's art.
  TextureView w = textures_.white();
  if (!w.texture) return;
  const SDL_Vertex v{{0, 0}, {255, 255, 255, 0}, {w.uv_min.x, w.uv_min.y}};
  const SDL_Vertex none[3] = {v, v, v};
  SDL_RenderGeometry(renderer_, w.texture, none, 3, nullptr, 0);
  SDL_RenderFlush(renderer_);
}

SceneRenderer::Writes SceneRenderer::texture_writes() const {
  // Images added to the atlas take places no piece drew from before; only an emptied atlas, or a new
  // texture at a freed one's address, can change what an unchanged piece shows.
  return {textures_.atlas().generation(), textures_.own_made(), text_.own_made()};
}

Damage SceneRenderer::damage(int width, int height) const {
  if (!anything_shown_ || painted_offscreen_ || background_ != shown_background_ ||
      texture_writes() != shown_writes_)
    return Damage::everything();
  return DamageFinder::find(shown_batch_, batch_, width, height);
}

void SceneRenderer::shown() {
  shown_batch_ = batch_;
  shown_background_ = background_;
  shown_writes_ = texture_writes();
  anything_shown_ = true;
}

void SceneRenderer::submit() const {
  SDL_Color bg = to_sdl_color(background_);
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(renderer_);
  batch_.submit(renderer_);
}

void SceneRenderer::submit(const std::vector<SDL_Rect>& rects) {
  if (rects.empty()) return;
  // The background first: rectangles over what was there (a clear would take the whole picture),
  // drawn from the atlas's white patch like the rest, so that a software rasteriser needs no code of
  // another kind for them (compiling it would be a hitch of several milliseconds).
  const TextureView white = textures_.white();
  const SDL_Color bg = to_sdl_color({background_.r, background_.g, background_.b, 1});
  if (white.texture) {
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    const SDL_FPoint uv{white.uv_min.x, white.uv_min.y};
    for (const SDL_Rect& r : rects) {
      const int base = static_cast<int>(v.size());
      const float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
      const float x1 = static_cast<float>(r.x + r.w), y1 = static_cast<float>(r.y + r.h);
      v.insert(v.end(), {{{x0, y0}, bg, uv}, {{x1, y0}, bg, uv}, {{x1, y1}, bg, uv}, {{x0, y1}, bg, uv}});
      idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    SDL_RenderGeometry(renderer_, white.texture, v.data(), static_cast<int>(v.size()), idx.data(),
                       static_cast<int>(idx.size()));
  } else {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRects(renderer_, rects.data(), static_cast<int>(rects.size()));
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
  batch_.submit(renderer_, rects);
}

}  // namespace engine
