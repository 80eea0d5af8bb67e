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
  // `font`: see TextCache::open_font.
  SceneRenderer(SDL_Renderer* renderer, TextCache::Font font);

  // Records the frame for `world` as seen through `view`.
  void build(World& world, const Viewport& view);
  // Clears to the camera's background and draws the recorded frame into the current render target.
  void submit() const;
  // Paints the recorded frame over the background inside `rects` only, leaving the rest of the current
  // render target as it is.
  void submit(const std::vector<SDL_Rect>& rects);

  // Where the recorded frame paints differently from the last one shown, in a `width` x `height`
  // picture: everything after a change of background, after the atlas emptied itself or a texture of
  // its own was made (it may sit where a freed one was), or once a picture was painted offscreen;
  // otherwise the boxes of the pieces that changed.
  Damage damage(int width, int height) const;
  // The recorded frame is the one on screen now.
  void shown();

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
  bool painted_offscreen_ = false;
  bool warmed_up_ = false;
  void warm_up();
  int scene_loads_ = -1;  // the world's scene loads as of the last frame recorded

  // What was last shown, and the textures there were when it was (see texture_writes()).
  struct Writes {
    int atlas_generation = -1, own_sprites = -1, own_texts = -1;
    bool operator==(const Writes&) const = default;
  };
  Writes texture_writes() const;
  DrawBatch shown_batch_;
  Color shown_background_;
  Writes shown_writes_;
  bool anything_shown_ = false;
};

}  // namespace engine
