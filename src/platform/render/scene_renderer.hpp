// Turns the scene into one frame of batched triangles for an SDL renderer.
#pragma once

#include <SDL.h>

#include <filesystem>

#include "platform/render/draw_batch.hpp"
#include "platform/render/text_cache.hpp"
#include "platform/render/texture_cache.hpp"

namespace engine {

struct Viewport;
class World;

class SceneRenderer {
 public:
  SceneRenderer(SDL_Renderer* renderer, const std::filesystem::path& font);

  // Records the frame for `world` as seen through `view`.
  void build(World& world, const Viewport& view);
  // Clears to the camera's background and draws the recorded frame into the current render target.
  void submit() const;

  TextureCache& textures() { return textures_; }
  TextCache& text() { return text_; }
  const DrawBatch& frame() const { return batch_; }
  Color background() const { return background_; }

 private:
  SDL_Renderer* renderer_;
  TextureCache textures_;
  TextCache text_;
  DrawBatch batch_;
  Color background_;
};

}  // namespace engine
