// A camera that looks only at a cluster of small bodies (a pool's droplets) and paints them into a
// picture of its own as one smooth surface: every drop leaves a soft round blob in a field texture, the
// field is cut at `threshold` and sharpened into a mask, where the blobs' sum is high enough the surface
// is solid. Between drops that lie close together the field stays above the cut, so the pool reads as
// liquid, not as balls.
//
// It redraws only while its object is active and it is enabled; switched off, its picture stays as it
// was last drawn (a PoolSurface shows it either way). Headless runs keep the switching and never draw.
#pragma once

#include <SDL.h>

#include "platform/input/input.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/render/render_target.hpp"
#include "platform/render/texture_atlas.hpp"

namespace engine {

class PoolCamera : public Behaviour {
 public:
  Ref<GameObject> droplets;   // its children are the drops
  float blob_radius = 0.22f;  // world units: how far one drop's blob reaches
  float threshold = 0.5f;     // 0..1 of one blob's peak: where the surface is cut
  int sharpness = 4;          // the mask's edge is 1/sharpness of the field's range wide
  int max_pixels = 1024;      // the picture's longer side, whatever the zoom

  // Paints the drops as they are now, at the resolution `view` shows the world at.
  void redraw(SDL_Renderer* renderer, const Viewport& view);
  bool drawn() const { return drawn_; }
  int redraws() const { return redraws_; }
  // The last picture: white, with the surface in its alpha; where it lies in the world.
  bool has_picture() const { return drawn_ && !empty_ && mask_.texture(); }
  TextureView picture() const;
  Vec2 picture_min() const { return min_; }
  Vec2 picture_max() const { return max_; }
  // False when the renderer could not cut the field (no custom blending): the drops were painted as
  // soft blobs instead.
  bool cuts_field() const { return !fallback_; }

 private:
  SDL_Texture* blob(SDL_Renderer* renderer);

  RenderTarget field_, mask_, blob_;
  bool blob_filled_ = false;
  bool drawn_ = false, empty_ = true, fallback_ = false;
  int redraws_ = 0;
  int used_w_ = 0, used_h_ = 0;
  Vec2 min_, max_;
};

}  // namespace engine
