// Several level objects keep their authored size whatever the scale of the container they are
// spawned in: their local scale is divided by the parent's, x and y; z is set as each one needs.
#pragma once

#include "platform/object/game_object.hpp"

namespace zorbelin {

inline void KeepSizeUnderParent(engine::GameObject& o, float z) {
  engine::GameObject* parent = o.parent();
  if (!parent) return;
  engine::Vec3 own = o.transform().local_scale(), ps = parent->transform().local_scale();
  auto div = [](float a, float b) { return b == 0 ? a : a / b; };
  o.transform().set_local_scale({div(own.x, ps.x), div(own.y, ps.y), z});
}

}  // namespace zorbelin
