// Draws a sprite on its object: tinted, mirrored, in its sorting order.
#pragma once

#include "platform/render/drawable.hpp"
#include "platform/render/sprite.hpp"

namespace engine {

struct Bounds2 {
  Vec2 min, max;
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
};

class SpriteRenderer : public Drawable {
 public:
  Sprite sprite;
  Color color = Color::white();
  // Mirrors about the object's origin (the pivot), as a negative scale would, without touching the scale.
  bool flip_x = false;
  bool flip_y = false;
  // Size in the object's units; zero takes the sprite's natural size (100 SVG units per world unit).
  Vec2 size{0, 0};
  // Where the object's origin sits on the sprite, 0..1 from the bottom-left corner.
  Vec2 pivot{0.5f, 0.5f};
  // Drawn flat in the screen's plane whatever the object's tilt: at its world position, turned by the
  // 2D angle of its world transform (the angle physics gives a body), sized by the absolute world scale,
  // and still mirrored when the projected frame is mirrored. Effects set this on their sprites.
  bool face_camera = false;

  Vec2 local_size() const;
  // Axis-aligned box of the sprite in world units, with the object's present transform.
  Bounds2 bounds() const;

  void draw(RenderContext& ctx) override;

 private:
  void local_corners(Vec3 (&out)[4]) const;
  // The sprite's corners in world units (x, y), in local_corners order; false when it covers nothing.
  bool world_corners(Vec2 (&out)[4]) const;
};

}  // namespace engine
