#include "platform/ui/screen_point.hpp"

#include "platform/input/input.hpp"
#include "platform/render/drawable.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_system.hpp"

namespace engine {

std::optional<Vec2> screen_point_of(const GameObject& object) {
  if (!object.active_in_hierarchy() || is_degenerate(object.transform())) return std::nullopt;
  World& world = object.world();
  // Canvases follow the window lazily; a click planned now must see them where they will be drawn.
  UiSystem::of(world).layout();
  const Viewport& view = Input::of(world).viewport();
  Vec3 center = object.transform().transform_point(Vec3(ui_rect_of(object).center()));
  if (!object.get_component<UiRect>()) center = object.transform().position();
  Vec2 s = view.world_to_screen(center.xy());
  if (s.x < 0 || s.y < 0 || s.x > static_cast<float>(view.width) || s.y > static_cast<float>(view.height))
    return std::nullopt;
  return s;
}

}  // namespace engine
