/*
 * Keeps a canvas registered with the UI system while it is enabled, and sizes its UiRect before
 * fitting a root canvas to the camera.
 */
#include "platform/ui/canvas.hpp"

#include <algorithm>

#include "platform/data/type_registry.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_system.hpp"

namespace engine {

ZB_REGISTER(Canvas) {}

float Canvas::scale_for(const Viewport& view) {
  Vec2 seen = view.visible_size();
  return std::min(seen.x, seen.y) / kHeight;
}

// A view of 16 x 9 world units has a scale of 9 / 720 = 0.0125, which gives a canvas of 1280 x
// 720.
Vec2 Canvas::size_for(const Viewport& view) {
  Vec2 seen = view.visible_size();
  float s = scale_for(view);
  return {seen.x / s, seen.y / s};
}

UiRect* Canvas::rect() {
  UiRect* r = game_object().get_component<UiRect>();
  return r ? r : &game_object().add_component<UiRect>();
}

void Canvas::layout(const Viewport& view) {
  rect()->size = size();
  if (game_object().parent()) return;  // a canvas inside another one is only a rectangle
  // The object keeps its own depth; just x and y follow the camera.
  float z = transform().position().z;
  transform().set_position({view.camera_center.x, view.camera_center.y, z});
  float s = scale_for(view);
  transform().set_local_scale({s, s, 1});
}

void Canvas::on_created() {
  rect();
  UiSystem::of(world()).add_canvas(this);
  UiSystem::of(world()).layout();
}

void Canvas::on_enabled() {
  UiSystem::of(world()).add_canvas(this);
}
void Canvas::on_disabled() {
  UiSystem::of(world()).remove_canvas(this);
}

}  // namespace engine
