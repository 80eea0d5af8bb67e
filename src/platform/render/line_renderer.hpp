// A polyline with a width and a colour that run from its start to its end.
#pragma once

#include <vector>

#include "platform/render/drawable.hpp"

namespace engine {

class LineRenderer : public Drawable {
 public:
  std::vector<Vec3> positions;
  float start_width = 0.1f;  // world units
  float end_width = 0.1f;
  Color start_color = Color::white();
  Color end_color = Color::white();
  // Positions are world points; otherwise they are in the object's space.
  bool world_space = true;

  int position_count() const { return static_cast<int>(positions.size()); }
  void set_position_count(int n) { positions.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
  void set_position(int i, Vec3 p) {
    if (i >= 0 && i < position_count()) positions[static_cast<std::size_t>(i)] = p;
  }
  void set_colors(Color c) { start_color = end_color = c; }
  void set_widths(float w) { start_width = end_width = w; }

  void draw(RenderContext& ctx) override;
};

}  // namespace engine
