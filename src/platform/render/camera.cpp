#include "platform/render/camera.hpp"

#include "platform/data/type_registry.hpp"

namespace engine {

ZB_REGISTER(Camera) {
  f.field("orthographicSize", &Camera::orthographic_size);
  f.field("background", &Camera::background);
}

Camera* Camera::main(const World& world) {
  Camera* found = nullptr;
  world.visit([&](GameObject& o) {
    if (found || !o.active_in_hierarchy()) return false;
    for (auto* c : o.get_components<Camera>())
      if (c->enabled()) {
        found = c;
        break;
      }
    return !found;
  });
  return found;
}

Viewport Camera::viewport() const {
  Viewport v = Input::of(world()).viewport();
  apply_to(v);
  return v;
}

void Camera::apply_to(Viewport& v) const {
  v.camera_center = transform().position().xy();
  v.ortho_size = orthographic_size > 0 ? orthographic_size : 5;
}

void Camera::sync() {
  if (Camera::main(world()) == this) apply_to(Input::of(world()).viewport());
}

void sync_viewport_to_camera(World& world) {
  if (Camera* c = Camera::main(world)) c->apply_to(Input::of(world).viewport());
}

}  // namespace engine
