/*
 * Handles hits on a zombie's shield, sorted by the tag of what struck it. The zombie and its torso
 * are looked up once through the parent, so the shield has to be a direct child of the zombie.
 * Solid contacts are settled here and leave the zombie's health untouched, while a tesla trigger
 * marks the zombie dead and hands the rest of the death to the torso's DieTesla routine.
 */
#include "zombies/shield.hpp"

#include "audio/sound_manager.hpp"
#include "core/vocabulary.hpp"
#include "level/bullet.hpp"
#include "level/game_controller.hpp"
#include "objects/blast.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "weapons/item_manager.hpp"
#include "zombies/body_zombie.hpp"
#include "zombies/death_steps.hpp"
#include "zombies/zombie_manager.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

ZB_REGISTER(Shield) {}

std::array<Vec2, 10> Shield::BurstForces(float D) {
  return {{{0, 0},
           {-120, 30 * D},
           {-80, 40 * D},
           {-50, 60 * D},
           {-20, 50 * D},
           {120, 30 * D},
           {20, 50 * D},
           {50, 60 * D},
           {80, 40 * D},
           {80, 30 * D}}};
}

void Shield::on_start() {
  GameObject* z = game_object().parent();
  zombieManager = engine::Ref<ZombieManager>(z ? z->get_component<ZombieManager>() : nullptr);
  GameObject* torso = z ? z->child(4) : nullptr;
  bodyZombie = engine::Ref<BodyZombie>(torso ? torso->get_component<BodyZombie>() : nullptr);
}

void Shield::on_collision_begin(const engine::Contact& c) {
  GameObject& other = c.other_body_object();
  ItemManager* im = ItemManager::instance.get();
  if (other.compare_tag(tags::Bullet) || other.compare_tag(tags::Tesla)) {
    ZB_SOUND(BulletShield);
    if (im) SpawnEffect(im->explosion_fire_2, other.transform().position());
    Bullet* projectile = other.get_component<Bullet>();
    bulletmanager = engine::Ref<Bullet>(projectile);
    if (projectile) {
      // number_life is the count of bounces left: a projectile with 1 bounces once more and drops
      // to 0, and the next hit destroys it.
      if (projectile->number_life <= 0) {
        world().destroy(other);
      } else {
        --projectile->number_life;
        projectile->MoveBullet(c.point());
      }
    }
  }
  if (other.compare_tag(tags::Fire)) {
    ZB_SOUND(MolotovExplosion);
    const Vec2 at = c.point();
    if (im) SpawnEffect(im->explosion_bullet, {at.x, at.y, 0});
    // Read while the molotov still exists, as D is chosen from it after the destroy.
    const float molotov_y = other.transform().position().y;
    world().destroy(other);
    const float D = molotov_y < transform().position().y ? 4.0f : -1.0f;
    // With D = 4 piece 1 gets (-120, 120), up and left; with D = -1 it gets (-120, -30), down and
    // left. Piece 0 gets no force either way.
    const auto forces = BurstForces(D);
    FireBurst({at.x, at.y + 0.4f, 0}, forces);
  }
}

void Shield::on_trigger_begin(const engine::Contact& c) {
  if (!c.other_collider || !zombieManager || zombieManager->isDie) return;
  if (!c.other_collider->game_object().compare_tag(tags::Trigger_Tesla)) return;
  ZombieManager& zm = *zombieManager;
  ZB_SOUND(Die2);
  death::HideHealthBar(zm);
  zm.isDie = true;
  // Shrunk to nothing rather than destroyed, because the routine started below belongs to the
  // torso and needs it alive.
  zm.game_object().transform().set_local_scale({0, 0, 0});
  if (GameController* gc = GameController::instance.get())
    SpawnEffect(gc->eff_die_black, transform().position());
  if (bodyZombie) start_routine(bodyZombie->DieTesla());
}

}  // namespace zorbelin
