/*
 * Places children by their index and compares the child count each frame, so a reorder that leaves
 * the count alone needs a direct call to arrange().
 */
#include "platform/ui/grid_layout.hpp"

#include <algorithm>

#include "platform/data/type_registry.hpp"

namespace engine {

ZB_REGISTER(GridLayout) {
  f.field("spacing", &GridLayout::spacing);
  f.field("columns", &GridLayout::columns);
}

void GridLayout::arrange() {
  GameObject& o = game_object();
  const int n = static_cast<int>(o.child_count());
  const int cols = std::max(1, columns);
  // Rounds up: 5 children in 3 columns make 2 rows, and with the default spacing the fifth lands
  // at x 0, y -50.
  const int rows = (n + cols - 1) / cols;
  const int used_cols = std::min(cols, n);
  for (int k = 0; k < n; ++k) {
    const int col = k % cols, row = k / cols;
    Transform& t = o.child(static_cast<std::size_t>(k))->transform();
    const float z = t.local_position().z;
    t.set_local_position(
        {(col - (used_cols - 1) * 0.5f) * spacing.x, ((rows - 1) * 0.5f - row) * spacing.y, z});
  }
  arranged_count_ = o.child_count();
}

void GridLayout::on_frame() {
  if (game_object().child_count() != arranged_count_) arrange();
}

}  // namespace engine
