#include "objects/boom.hpp"

#include "audio/sound_manager.hpp"
#include "core/vocabulary.hpp"
#include "level/player.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "weapons/item_manager.hpp"
#include "weapons/laser_gun.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(Boom) {}
ZB_REGISTER(Fire) {}

namespace {
void launch(engine::Behaviour& b, float factor) {
  if (auto* body = b.game_object().get_component<engine::Rigidbody2D>())
    body->set_velocity(LaserGun::ThrowVelocity(factor));
}
}  // namespace

void Boom::on_start() {
  launch(*this, 1.0f);
  start_routine(Fuse());
}

engine::Routine Boom::Fuse() {
  co_await engine::wait(3);
  // With several grenades in flight only the last one brings the arrow back.
  if (world().find_all_with_tag(tags::Boom).size() == 1 && ItemManager::mode_cartridge == BOOM)
    if (Player* p = Player::instance.get(); p && p->arrow) p->arrow->set_active(true);
  world().destroy(game_object());
  ZB_SOUND(BoomExplosion);
  if (ItemManager* im = ItemManager::instance.get(); im && im->explosion_bom)
    engine::instantiate(im->explosion_bom, transform().position(), transform().rotation());
}

void Fire::on_start() {
  launch(*this, 1.25f);
  start_routine(DestroyFire());
}

engine::Routine Fire::DestroyFire() {
  co_await engine::wait(5);
  world().destroy(game_object());
}

}  // namespace zorbelin
