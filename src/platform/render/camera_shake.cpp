/*
 * Passes its amplitude and duration to the main camera on start; without a main camera nothing
 * shakes.
 */
#include "platform/render/camera_shake.hpp"

#include "platform/data/type_registry.hpp"
#include "platform/render/camera.hpp"

namespace engine {

ZB_REGISTER(CameraShake) {
  f.field("amplitude", &CameraShake::amplitude);
  f.field("duration", &CameraShake::duration);
}

void CameraShake::on_start() {
  if (Camera* c = Camera::main(world())) c->shake(amplitude, duration);
}

}  // namespace engine
