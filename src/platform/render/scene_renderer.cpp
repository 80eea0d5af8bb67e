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
  Camera* cam = Camera::main(world);
  background_ = cam ? cam->background : kDefaultBackground;
  // A camera shake moves the world's picture only: the user interface, and the pointer's aim, stay put.
  Viewport shaken = shaken_viewport(world, view);
  const std::vector<Drawable*> drawables = drawables_in_order(world);
  run_offscreen_passes(drawables, renderer_, shaken);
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
}

void SceneRenderer::submit() const {
  SDL_Color bg = to_sdl_color(background_);
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(renderer_);
  batch_.submit(renderer_);
}

}  // namespace engine
