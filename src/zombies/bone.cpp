/*
 * Runs one timer routine for each piece of debris: 2.5 seconds after the start the object is
 * destroyed, and an effect marks its place if a GameController exists.
 */
#include "zombies/bone.hpp"

#include "level/game_controller.hpp"
#include "objects/blast.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(Bone) {}

void Bone::on_start() {
  start_routine(WaitBone(2.5f));
}

engine::Routine Bone::WaitBone(float t) {
  co_await engine::wait(t);
  world().destroy(game_object());
  if (GameController* gc = GameController::instance.get())
    SpawnEffect(gc->eff_die_black, transform().position());
}

}  // namespace zorbelin
