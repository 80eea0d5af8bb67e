/*
 * Spawns the blasts, fire pieces and effects of the explosives from templates, doing without the
 * visible part when a template or the item manager is absent.
 */
#include "objects/blast.hpp"

#include "core/game_static.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "weapons/item_manager.hpp"
#include "weapons/laser_gun.hpp"

namespace zorbelin {

using engine::GameObject;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

Quat UpTilt() {
  return Quat::from_euler({-90, 0, 0});
}

// Sets the velocity instead of adding to it, so earlier motion is lost; an object without a rigid
// body is left as it is.
void Launch(GameObject& thrown, float factor) {
  if (auto* body = thrown.get_component<engine::Rigidbody2D>())
    body->set_velocity(LaserGun::ThrowVelocity(factor));
}

GameObject* SpawnEffect(const engine::Prefab& prefab, Vec3 at, Quat rotation) {
  if (!prefab) return nullptr;
  return &engine::instantiate(prefab, at, rotation);
}

// The report goes out even when no blast can be spawned.
void Explode(Vec3 at, Quat rotation, const char* source) {
  engine::World* w = engine::World::current();
  if (w) w->emit("explosion", engine::Json{{"source", source}});
  if (ItemManager* im = ItemManager::instance.get()) SpawnEffect(im->explosion_bom, at, rotation);
}

void FireBurst(Vec3 at, std::span<const Vec2> forces) {
  ItemManager* im = ItemManager::instance.get();
  // The template is tested here because the loop calls instantiate directly, without SpawnEffect's
  // own test.
  if (!im || !im->explosion_fire) return;
  for (int i = 0; i < GameStatic::number_explosion_fire; ++i) {
    GameObject& piece = engine::instantiate(im->explosion_fire, at, UpTilt());
    if (static_cast<std::size_t>(i) < forces.size())
      if (auto* body = piece.get_component<engine::Rigidbody2D>())
        body->add_force(forces[static_cast<std::size_t>(i)]);
  }
}

}  // namespace zorbelin
