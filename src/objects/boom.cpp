/*
 * Takes the grenade from its launch through a timed routine to the blast, with a separate trigger
 * handler for water.
 */
#include "objects/boom.hpp"

#include "audio/sound_manager.hpp"
#include "core/vocabulary.hpp"
#include "level/player.hpp"
#include "objects/blast.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "weapons/item_manager.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(Boom) {}
ZB_REGISTER(TrailBoom) {}
ZB_REGISTER(Eff_Boom) {}

void Boom::on_start() {
  Launch(game_object(), 1.0f);
  // The routine suspends at its wait, so the grenade flies on while the fuse runs.
  start_routine(Fuse());
}

engine::Routine Boom::Fuse() {
  co_await engine::wait(3);
  // With several grenades in flight only the last one brings the arrow back, and only while the grenade
  // is still the weapon in hand.
  if (world().find_all_with_tag(tags::Boom).size() == 1 && ItemManager::mode_cartridge == BOOM)
    if (Player* p = Player::instance.get(); p && p->arrow) p->arrow->set_active(true);
  // The count above expects this grenade among the tagged objects, so it has to come before the
  // destroy.
  world().destroy(game_object());
  ZB_SOUND(BoomExplosion);
  Explode(transform().position(), transform().rotation(), "grenade");
}

void TrailBoom::on_trigger_begin(const engine::Contact& c) {
  if (!c.other_collider || !c.other_collider->game_object().compare_tag(tags::Water)) return;
  engine::GameObject* grenade = game_object().parent();
  // The body belongs to the parent; without one there is nothing to slow.
  auto* body = grenade ? grenade->get_component<engine::Rigidbody2D>() : nullptr;
  world().log().write("asdfkjhafkh");
  // Dividing the vector keeps its direction: (6, 3) becomes (2, 1).
  if (body) body->set_velocity(body->velocity() / 3.0f);
}

}  // namespace zorbelin
