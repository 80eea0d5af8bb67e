/*
 * Handles a plank's contacts and supplies BounceBullet, the ricochet that loose bodies use too. A
 * bullet first spends a ricochet, and its speed afterwards sets the plank's. Trigger contacts
 * destroy the plank, and a tesla charge or a blast also leaves an effect if there is a
 * GameController. idWood follows contacts with other planks, while isFire is registered here but
 * not changed.
 */
#include "objects/wood.hpp"

#include "audio/sound_manager.hpp"
#include "core/vocabulary.hpp"
#include "level/bullet.hpp"
#include "level/game_controller.hpp"
#include "objects/blast.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(Wood) {
  f.field("bulletmanager", &Wood::bulletmanager);
  f.field("idWood", &Wood::idWood);
  f.field("isFire", &Wood::isFire);
  f.field("rid", &Wood::rid);
}

void BounceBullet(Bullet& bullet, engine::Vec2 point) {
  // number_life counts the ricochets left: at 1, this hit lowers it to 0 and the bullet flies on;
  // the next hit destroys it.
  if (bullet.number_life <= 0) {
    bullet.world().destroy(bullet.game_object());
    return;
  }
  --bullet.number_life;
  bullet.MoveBullet(point);
}

void Wood::on_start() {
  rid = engine::Ref<engine::Rigidbody2D>(game_object().get_component<engine::Rigidbody2D>());
}

void Wood::on_collision_begin(const engine::Contact& c) {
  engine::GameObject& other = c.other_body_object();
  if (other.compare_tag(tags::Bullet) || other.compare_tag(tags::Tesla)) {
    ZB_SOUND(BulletWall);
    if (auto* bullet = other.get_component<Bullet>()) {
      bulletmanager = engine::Ref<Bullet>(bullet);
      // The plank then takes a fifth of the bullet's new horizontal speed, reversed: a bullet
      // leaving at -10 gives it +2. A bullet destroyed by the bounce is still read there, so the
      // code relies on it staying readable until this handler ends.
      BounceBullet(*bullet, c.point());
      // Read after the bounce: a bullet sent back the way it came pushes the plank forwards.
      if (rid && bullet->_rigidbody) rid->set_velocity({bullet->_rigidbody->velocity().x / -5.0f, 0});
    }
  }
  if (other.compare_tag(tags::Wood)) idWood = 5;
}

void Wood::on_collision_end(const engine::Contact& c) {
  if (c.other_body_object().compare_tag(tags::Wood)) idWood = -1;
}

void Wood::on_trigger_begin(const engine::Contact& c) {
  if (!c.other_collider) return;
  const engine::GameObject& other = c.other_collider->game_object();
  GameController* gc = GameController::instance.get();
  if (other.compare_tag(tags::DestroyTrigger)) world().destroy(game_object());
  if (other.compare_tag(tags::Trigger_Tesla)) {
    // The effect's position is read after this call, so the plank's transform must outlast it.
    world().destroy(game_object());
    if (gc) SpawnEffect(gc->eff_wood_tesla, transform().position());
  }
  if (other.compare_tag(tags::Explosion_Bom)) {
    world().destroy(game_object());
    if (gc) SpawnEffect(gc->eff_destroy_wood, transform().position());
  }
}

}  // namespace zorbelin
