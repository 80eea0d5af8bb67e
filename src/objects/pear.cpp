/*
 * Lets hits turn a held body into a falling one and brings it to rest afterwards. on_start stores
 * the rigid body in rid, and the later callbacks test it before use, so an object without one
 * takes no push. Solid contacts release the body through KnockLoose, while a blast's trigger only
 * pushes a body that is already dynamic.
 */
#include "objects/pear.hpp"

#include <cmath>

#include "audio/sound_manager.hpp"
#include "core/vocabulary.hpp"
#include "level/bullet.hpp"
#include "objects/wood.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(Pear) {
  f.field("bulletmanager", &Pear::bulletmanager);
  f.field("rid", &Pear::rid);
}

void Pear::on_start() {
  rid = engine::Ref<engine::Rigidbody2D>(game_object().get_component<engine::Rigidbody2D>());
}

void Pear::on_physics_step() {
  if (!rid) return;
  engine::Vec2 v = rid->velocity();
  // Both axes must be slow: at (0.1, -0.04) the body is stopped, at (0.1, -0.06) it keeps falling.
  if (std::fabs(v.x) < kSettleX && std::fabs(v.y) < kSettleY) rid->set_velocity({0, 0});
}

void Pear::KnockLoose() {
  if (rid && rid->body_type() != engine::BodyType::Dynamic) rid->set_body_type(engine::BodyType::Dynamic);
}

void Pear::on_collision_begin(const engine::Contact& c) {
  engine::GameObject& other = c.other_body_object();
  if (other.compare_tag(tags::Bullet) || other.compare_tag(tags::Tesla)) {
    ZB_SOUND(BulletWall);
    KnockLoose();
    if (auto* bullet = other.get_component<Bullet>()) {
      bulletmanager = engine::Ref<Bullet>(bullet);
      // Pushes away from the contact: a centre 0.4 to the right of it gives 0.4 * 5 = 2 units per
      // second rightwards and no vertical speed. KnockLoose comes first, so the body is dynamic by
      // now.
      if (rid) rid->set_velocity({(transform().position().x - c.point().x) * kShotPush, 0});
      BounceBullet(*bullet, c.point());
    }
  }
  if (other.compare_tag(tags::Boom) || other.compare_tag(tags::Fire)) KnockLoose();
}

void Pear::on_trigger_begin(const engine::Contact& c) {
  if (!c.other_collider) return;
  const engine::GameObject& other = c.other_collider->game_object();
  // Only a body already loose: a held kinematic one given a speed would glide off through the walls.
  if (other.compare_tag(tags::Explosion_Bom) && rid && rid->body_type() == engine::BodyType::Dynamic)
    rid->set_velocity({(transform().position().x - other.transform().position().x) * kBlastPush, 0});
}

}  // namespace zorbelin
