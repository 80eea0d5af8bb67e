/*
 * One routine, begun in on_start, does the whole job: it waits, frees and throws the pieces, waits
 * again and destroys only its own object.
 */
#include "zombies/body_bone.hpp"

#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;

ZB_REGISTER(BodyBone) {}

void BodyBone::on_start() {
  start_routine(WaitBone());
}

engine::Routine BodyBone::WaitBone() {
  co_await engine::wait(1);
  // Without a parent there is nothing to throw, but the object is still removed later.
  if (GameObject* group = game_object().parent()) {
    const engine::Vec2 centre = group->transform().position().xy();
    // Faster the farther a piece sits from the centre; one at the centre only falls.
    for (std::size_t i = 0; i < group->child_count(); ++i) {
      GameObject* c = group->child(i);
      auto* body = c->get_component<engine::Rigidbody2D>();
      if (!body) continue;
      body->set_body_type(engine::BodyType::Dynamic);
      // A piece 0.5 to the right of the parent's position leaves at speed 1.5.
      body->set_velocity((c->transform().position().xy() - centre) * 3.0f);
    }
  }
  co_await engine::wait(3);
  world().destroy(game_object());
}

}  // namespace zorbelin
