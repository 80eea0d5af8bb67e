// Lays its object's children out in a grid of rows, centred on the object: `columns` to a row, their
// centres `spacing` apart, in child order from the top-left. Children added by code are placed on the
// next frame, or at once by arrange().
#pragma once

#include <cstddef>

#include "platform/object/behaviour.hpp"

namespace engine {

class GridLayout : public Behaviour {
 public:
  Vec2 spacing{100, 100};  // between neighbouring centres, in the object's units
  int columns = 1;

  void arrange();

  void on_created() override { arrange(); }
  void on_frame() override;

 private:
  std::size_t arranged_count_ = 0;
};

}  // namespace engine
