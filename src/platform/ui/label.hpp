// Text in the game's font, aligned in its rectangle, with an optional outline so that numbers stay
// readable over the scene. The text is rasterised when it (or its size on screen) changes, never per
// frame.
#pragma once

#include <array>

#include <string>

#include "platform/render/drawable.hpp"

namespace engine {

class Label : public Drawable {
 public:
  enum class Align { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

  Label() { sorting_order = kUiSortingOrder; }

  std::string text;
  float font_size = 36;  // in the object's units (canvas units under a canvas)
  Color color = Color::white();
  Align align = Align::Center;
  float outline = 0;  // outline width in the object's units; 0 for none
  Color outline_color = Color::black();
  bool wrap = false;  // break lines at the rectangle's width
  bool raycast_target = false;

  void draw(RenderContext& ctx) override;
};

template <>
struct EnumNames<Label::Align> {
  static constexpr std::array<const char*, 9> names{
      "top-left", "top", "top-right", "left", "center", "right", "bottom-left", "bottom", "bottom-right"};
};

}  // namespace engine
