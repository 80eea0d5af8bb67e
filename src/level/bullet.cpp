/*
 * Flies a projectile in straight lines and bounces it along a path computed by ray casts instead
 * of the physics response. on_start sets the ricochet budget, the launch velocity and `pos_0`, the
 * origin of the first ray. Each contact with a bouncing surface spends one ricochet and calls
 * MoveBullet, which moves the bullet to the ray's hit point, reflects `_direction` and sets the
 * next origin. `_direction` and `pos_0` thus describe the current leg and must change together.
 */
#include "level/bullet.hpp"

#include <cmath>

#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/vocabulary.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "weapons/item_manager.hpp"
#include "weapons/laser_gun.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::Vec2;

ZB_REGISTER(Bullet) {}

namespace {
// The small hit flash where a bullet strikes.
void SpawnHitFlash(Vec2 at) {
  if (ItemManager* im = ItemManager::instance.get(); im && im->explosion_bullet)
    engine::instantiate(im->explosion_bullet, {at.x, at.y, 0}, engine::Quat{});
}
}  // namespace

void Bullet::on_start() {
  // An upgrade value of 2 gives 6 ricochets; without the upgrade there are 4, and the fifth
  // contact with a bouncing surface destroys the bullet.
  number_life = Prefs::get(GameStatic::str_ricochetes, 0) + 4;
  if (LaserGun* lg = LaserGun::instance.get()) lst_pos_bullet = lg->lst_point_bullet;
  _rigidbody = engine::Ref<engine::Rigidbody2D>(game_object().get_component<engine::Rigidbody2D>());
  SetSpeed();
  // The first ray starts at the gun's first path point, not at the bullet's own position. With no
  // gun or an empty list it starts at the origin.
  pos_0 = lst_pos_bullet && !lst_pos_bullet->empty() ? lst_pos_bullet->front() : Vec2{};
  start_routine(LifeTimer());
}

// Only the heading of `_direction` matters, since it is normalized here. At the default speed of
// 15 a tesla charge flies at 16.5; in a mode other than these two the velocity stays as it was.
void Bullet::SetSpeed() {
  if (!_rigidbody) return;
  if (ItemManager::mode_cartridge == TESLA)
    _rigidbody->set_velocity(_direction.normalized() * GameStatic::speed * 1.1f);
  else if (ItemManager::mode_cartridge == BULLET)
    _rigidbody->set_velocity(_direction.normalized() * GameStatic::speed);
}

engine::Routine Bullet::LifeTimer() {
  co_await engine::wait(kLifeSeconds);
  world().destroy(game_object());
}

void Bullet::on_physics_step() {
  if (!_rigidbody) return;
  Vec2 v = _rigidbody->velocity();
  // Converts radians to degrees: a velocity of (0, 15) gives a rotation of 90.
  transform().set_euler({0, 0, std::atan2(v.y, v.x) * 57.29578f});
}

void Bullet::on_trigger_begin(const engine::Contact& c) {
  if (c.other_collider && c.other_collider->game_object().compare_tag(tags::DestroyTrigger))
    world().destroy(game_object());
}

void Bullet::on_collision_begin(const engine::Contact& c) {
  const engine::GameObject& other = c.other_body_object();
  // Water ends the flight at once, without a flash and whatever ricochets remain.
  if (other.compare_tag(tags::Water)) {
    world().destroy(game_object());
    return;
  }
  const std::string& t = other.tag();
  if (t == tags::Wall || t == tags::Glass || t == tags::banchong || t == tags::Bom2 || t == tags::IronBox ||
      t == tags::Gear) {
    if (number_life <= 0) {
      SpawnHitFlash(c.point());
      world().destroy(game_object());
    } else {
      --number_life;
      MoveBullet(c.point());
    }
  }
}

// Casts from the start of the current leg and accepts the hit only if it lies within 0.5 of the
// real contact. Otherwise it returns with direction and speed untouched, though the ricochet stays
// spent.
void Bullet::MoveBullet(Vec2 posColi) {
  auto& physics = world().system<engine::PhysicsWorld>();
  engine::RaycastHit hit = physics.raycast(pos_0, _direction, 200);
  Vec2 p = hit.point;
  Vec2 n = hit.normal;
  // A ray that hits nothing reads as the origin; a contact near the origin must not send the bullet
  // there, so a miss is an unpredicted contact like any far one.
  if (!hit.collider || engine::distance(posColi, p) >= 0.5f) return;
  ZB_SOUND(BulletWall);
  SpawnHitFlash(posColi);
  transform().set_position({p.x, p.y, 0});
  // The incoming leg must be taken before `pos_0` moves on to the next one.
  _direction = p - pos_0;
  _direction = engine::reflect(_direction, n);
  SetSpeed();
  // Starts the next ray 0.0001 along the new direction, off the surface just hit, so that it does
  // not find the same surface again at distance zero.
  pos_0 = p + _direction.normalized() / 10000.0f;
}

}  // namespace zorbelin
