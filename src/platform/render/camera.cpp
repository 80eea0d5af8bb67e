/*
 * Fits the shared view to the main camera and computes the shake of the drawn picture. The main
 * camera writes its centre and size into the viewport Input holds, when created, when started and
 * on its frames. The shake stays apart as an offset added to a copy, so pointer positions are
 * unaffected.
 */
#include "platform/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "platform/data/type_registry.hpp"

namespace engine {

ZB_REGISTER(Camera) {
  f.field("orthographicSize", &Camera::orthographic_size);
  f.field("fitAspect", &Camera::fit_aspect);
  f.field("background", &Camera::background);
}

namespace {
// The shake's pattern: two unrelated frequencies, so the picture wanders rather than swings on a line,
// started off its rest position so the first frame already kicks.
constexpr float kShakeHzX = 13.7f, kShakeHzY = 11.3f;
constexpr float kShakePhaseX = 1.1f, kShakePhaseY = 2.3f;
}  // namespace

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
  // Size 5 with aspect 16/9 gives 2 * 5 * 1.78, about 17.8 world units.
  v.fit_width = fit_aspect > 0 ? 2 * v.ortho_size * fit_aspect : 0;
}

void Camera::on_frame() {
  sync();
  // Capping at the duration makes shaking() false once the time is up.
  if (shaking()) shake_time_ = std::min(shake_duration_, shake_time_ + world().clock().delta_time());
}

float Camera::shake_strength() const {
  if (!shaking() || shake_duration_ <= 0) return 0;
  float left = 1 - shake_time_ / shake_duration_;
  // Squared, so halfway through an amplitude of 0.15 is down to 0.0375.
  return shake_amplitude_ * left * left;
}

void Camera::shake(float amplitude, float seconds) {
  // The negated tests also turn away NaN. The comparison is with the decayed strength, so a weaker
  // shake can replace a stronger one that has nearly died away.
  if (!(amplitude > 0) || !(seconds > 0) || amplitude < shake_strength()) return;
  shake_amplitude_ = amplitude;
  shake_duration_ = seconds;
  shake_time_ = 0;
}

Vec2 Camera::shake_offset() const {
  float a = shake_strength();
  if (a <= 0) return {};
  float t = shake_time_;
  return {a * std::sin(2 * kPi * kShakeHzX * t + kShakePhaseX),
          a * std::sin(2 * kPi * kShakeHzY * t + kShakePhaseY)};
}

void Camera::sync() {
  // Other cameras must not overwrite the shared viewport.
  if (Camera::main(world()) == this) apply_to(Input::of(world()).viewport());
}

void sync_viewport_to_camera(World& world) {
  if (Camera* c = Camera::main(world)) c->apply_to(Input::of(world).viewport());
}

Viewport shaken_viewport(const World& world, const Viewport& pointer) {
  Viewport v = pointer;
  if (Camera* c = Camera::main(world)) v.camera_center += c->shake_offset();
  return v;
}

}  // namespace engine
