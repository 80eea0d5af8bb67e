/*
 * Sets the rigid body's angular velocity once, at start; without a body nothing happens, and later
 * changes to degreesPerSecond have no effect.
 */
#include "objects/spinner.hpp"

#include "platform/data/type_registry.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(Spinner) {
  f.field("degreesPerSecond", &Spinner::degreesPerSecond);
}

void Spinner::on_start() {
  if (auto* body = game_object().get_component<engine::Rigidbody2D>())
    body->set_angular_velocity(degreesPerSecond);
}

}  // namespace zorbelin
