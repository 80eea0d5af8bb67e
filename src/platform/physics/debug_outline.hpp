// One collider outline (or joint) for the physics debug overlay, in world units.
#pragma once

#include <span>

#include "platform/math/vec.hpp"

namespace engine {

struct DebugOutline {
  enum class Kind { Static, Kinematic, Dynamic, Sleeping, Trigger, Joint };
  Kind kind = Kind::Static;
  std::span<const Vec2> points;  // valid during the callback only
  bool closed = true;            // draw a segment from the last point back to the first
};

}  // namespace engine
