// Shows a PoolCamera's picture where it was taken, coloured as a liquid: a light band along the
// surfaces that face up, the body colour under it and a deeper colour further down. It shows the last
// picture whether the camera is on or off, and has the camera paint one if it never has.
#pragma once

#include "platform/render/drawable.hpp"
#include "platform/render/offscreen_pass.hpp"
#include "platform/render/pool_camera.hpp"

namespace engine {

class PoolSurface : public Drawable, public OffscreenPass {
 public:
  Ref<PoolCamera> camera;
  Color color{0.16f, 0.45f, 0.85f, 0.92f};
  Color highlight{0.62f, 0.85f, 1.0f, 0.95f};
  Color deep{0.08f, 0.25f, 0.6f, 0.95f};
  float highlight_depth = 0.05f;  // world units: the light band's width
  float deep_depth = 0.35f;       // world units below the surface where the deep colour begins

  void render_offscreen(SDL_Renderer* renderer, const Viewport& view) override;
  void draw(RenderContext& ctx) override;
};

}  // namespace engine
