#include "platform/ui/screen_point.hpp"

#include "platform/input/input.hpp"
#include "platform/object/world.hpp"

namespace engine {

std::optional<Vec2> screen_point_of(const GameObject& object) {
  const Viewport& vp = Input::of(object.world()).viewport();
  return vp.world_to_screen(object.transform().position().xy());
}

}  // namespace engine
