// An image filling its rectangle: a sprite (or plain colour) with an alpha, and a fill amount that
// shows part of it, cut horizontally, vertically or as a clock hand sweeping round the centre.
#pragma once

#include <array>

#include "platform/render/drawable.hpp"
#include "platform/render/sprite.hpp"

namespace engine {

class Tween;
class World;

class Image : public Drawable {
 public:
  enum class Fill { None, Horizontal, Vertical, Radial };

  Image() { sorting_order = kUiSortingOrder; }

  Sprite sprite;  // none: a plain rectangle of `color`
  Color color = Color::white();
  Fill fill_method = Fill::None;
  float fill_amount = 1;
  // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the bottom, 1 from the top.
  // Radial: the hand starts at the bottom (0), right (1), top (2) or left (3).
  int fill_origin = 0;
  bool fill_clockwise = true;
  // Takes the pointer: a press on it goes to the button it belongs to (itself or a parent), or to
  // nothing, so a panel's image shields what lies under it.
  bool raycast_target = true;

  float alpha() const { return color.a; }
  void set_alpha(float a) { color.a = a; }

  void draw(RenderContext& ctx) override;
};

// Fades the image's alpha from its present value to `to`; the tween belongs to the image's object.
Tween& tween_alpha(World& world, Image& image, float to, float duration);

template <>
struct EnumNames<Image::Fill> {
  static constexpr std::array<const char*, 4> names{"none", "horizontal", "vertical", "radial"};
};

}  // namespace engine
