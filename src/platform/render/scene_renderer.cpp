#include "platform/render/scene_renderer.hpp"

#include "platform/render/camera.hpp"
#include "platform/render/drawable.hpp"
#include "platform/render/offscreen_pass.hpp"

namespace engine {

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const std::filesystem::path& font)
    : renderer_(renderer), textures_(renderer), text_(renderer, textures_.atlas(), font) {}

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
  // then recorded again with it.
  textures_.defer_loads(true);
  record();
  textures_.defer_loads(false);
  if (textures_.load_deferred()) {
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

SceneRenderer::Writes SceneRenderer::texture_writes() const {
  // Every image that reaches a texture is a sprite or a text load, onto the atlas or a texture of its
  // own; a texture freed and another made at the same address is a load too.
  return {textures_.atlas().generation(), textures_.loads(), text_.loads()};
}

bool SceneRenderer::repeats_shown() const {
  return anything_shown_ && !painted_offscreen_ && background_ == shown_background_ &&
         texture_writes() == shown_writes_ && batch_.same_as(shown_batch_);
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

}  // namespace engine
