/*
 * Picks the object that stands for the other side, preferring the body's object.
 */
#include "platform/physics/contact.hpp"

#include "platform/physics/collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace engine {

GameObject& Contact::other_body_object() const {
  return other_body ? other_body->game_object() : *other_object;
}

}  // namespace engine
