/*
 * Fits a root canvas to the camera and keeps it listed with the UI system while enabled. Creation
 * makes sure a rectangle exists before the first layout.
 */
#include "platform/ui/canvas.hpp"

#include "platform/data/type_registry.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_system.hpp"

namespace engine {

ZB_REGISTER(Canvas) {}

Vec2 Canvas::size() const {
  const Viewport& v = Input::of(world()).viewport();
  // A 1920 by 1080 window gives 1280 by 720 units; a zero height falls back to 16:9 instead of
  // dividing by zero.
  float aspect = v.height > 0 ? static_cast<float>(v.width) / static_cast<float>(v.height) : 16.0f / 9.0f;
  return {kHeight * aspect, kHeight};
}

UiRect* Canvas::rect() {
  UiRect* r = game_object().get_component<UiRect>();
  return r ? r : &game_object().add_component<UiRect>();
}

void Canvas::layout(const Viewport& view) {
  rect()->size = size();
  if (game_object().parent()) return;  // a canvas inside another one is only a rectangle
  float z = transform().position().z;
  transform().set_position({view.camera_center.x, view.camera_center.y, z});
  // With an ortho_size of 5 the view is 10 world units high, so one canvas unit becomes 10 / 720.
  float s = 2 * view.ortho_size / kHeight;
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
