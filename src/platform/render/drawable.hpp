// What the renderer draws: behaviours that put triangles into the frame. Every drawable of the scene
// goes into one list sorted by (sorting order, hierarchy order), so world sprites and the user
// interface interleave by order alone.
#pragma once

#include <vector>

#include "platform/input/input.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/render/draw_batch.hpp"
#include "platform/render/text_cache.hpp"
#include "platform/render/texture_cache.hpp"

namespace engine {

// User-interface graphics start here, above the world's sprites.
inline constexpr int kUiSortingOrder = 1000;

struct RenderContext {
  const Viewport& view;
  TextureCache& textures;
  TextCache& text;
  DrawBatch& batch;

  Vec2 to_screen(Vec3 world) const { return view.world_to_screen(world.xy()); }
};

class Drawable : public Behaviour {
 public:
  int sorting_order = 0;
  // Called only while the drawable is active and enabled.
  virtual void draw(RenderContext& ctx) = 0;
};

// The scene's active drawables in draw order.
std::vector<Drawable*> drawables_in_order(const World& world);

// A transform that squashes its plane to a line or a point (a scale of 0 hides objects here).
bool is_degenerate(const Transform& t);

// Whether a shape with these corners (output pixels) lies wholly outside the view: nothing of it is
// drawn, and its art need not be rasterised.
bool outside_view(const Viewport& view, const Vec2* corners, int count);

}  // namespace engine
