/*
 * Runs a droplet's reactions to what it touches, chosen by the other object's tag. Solid contacts
 * stop it or dissolve a gun; trigger contacts slow a grenade, remove the droplet, or hand over to
 * Dissolve, Acid or Splash. A droplet that kills a zombie lives on as the host of WaitDieWater,
 * which removes the corpse and lowers the zombie count. isDie on a zombie and destroy_pending on a
 * gun keep several droplets from claiming the same victim.
 */
#include "objects/water.hpp"

#include <cmath>

#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "missions/mission_entiti.hpp"
#include "objects/blast.hpp"
#include "objects/liquid.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/capsule_collider_2d.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "weapons/item_manager.hpp"
#include "zombies/death_steps.hpp"
#include "zombies/zombie_manager.hpp"

namespace zorbelin {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

ZB_REGISTER(Water) {
  f.field("rid", &Water::rid);
}

namespace {
// The droplet's pool: the holder of the droplets is the pool's fourth child.
Liquid* pool_of(const GameObject& droplet) {
  // Climbs from droplet to holder to pool; the result is null when a step or the Liquid component
  // is missing, so a droplet outside a pool can still be splashed.
  GameObject* holder = droplet.parent();
  GameObject* pool = holder ? holder->parent() : nullptr;
  return pool ? pool->get_component<Liquid>() : nullptr;
}
}  // namespace

void Water::on_start() {
  rid = Ref<engine::Rigidbody2D>(game_object().get_component<engine::Rigidbody2D>());
}

void Water::on_collision_begin(const engine::Contact& c) {
  GameObject& other = c.other_body_object();
  if ((other.compare_tag(tags::IronBox) || other.compare_tag(tags::Body_Zombie)) && rid)
    rid->set_velocity({0, 0});
  // A released gun keeps its solid box collider, so it meets the liquid in a solid contact too.
  if (c.other_object && c.other_object->compare_tag(tags::Gun)) Dissolve(*c.other_object);
}

void Water::on_trigger_begin(const engine::Contact& c) {
  if (!c.other_collider) return;
  // This is the collider's own object, not the body's as in the solid contact, so a grenade's
  // trail is recognised by its own tag and the grenade is found as its parent.
  GameObject& other = c.other_collider->game_object();
  if (other.compare_tag(tags::trai_boom)) {
    // The grenade's own trail handler divides its speed by 3 on this same contact: together it keeps a
    // third of its vertical speed and none sideways, whichever runs first.
    GameObject* grenade = other.parent();
    auto* body = grenade ? grenade->get_component<engine::Rigidbody2D>() : nullptr;
    world().log().write("asdfkjhafkh");
    if (body) body->set_velocity({0, body->velocity().y});
  }
  if (other.compare_tag(tags::DestroyTrigger)) world().destroy(game_object());
  if (other.compare_tag(tags::Gun)) Dissolve(other);
  if (other.compare_tag(tags::Zombie_1)) Acid(*c.other_collider);
  if (other.compare_tag(tags::Explosion_Bom)) Splash(other);
}

void Water::Dissolve(GameObject& gun) {
  // A gun may touch several droplets before it is gone; this check lets the sound and the
  // "dissolve" event happen once per gun.
  if (gun.destroy_pending()) return;
  ZB_SOUND(Acid);
  world().emit("dissolve", engine::Json{{"name", gun.name()}});
  world().destroy(gun);
}

void Water::Acid(engine::Collider2D& zombie_collider) {
  GameObject& z = zombie_collider.game_object();
  ZombieManager* zm = z.get_component<ZombieManager>();
  if (!zm || zm->isDie) return;
  // With 1.0 health left, the first droplet leaves 0.4 and is used up; the second brings it to
  // -0.2 and kills. Exactly 0 also counts as dead.
  zm->current_blood -= kAcidDamage;
  if (zm->current_blood > 0) {
    world().destroy(game_object());
    return;
  }
  death::CoinLabel(GameStatic::reward_die, z.transform().position(), "acid");
  // Set before the routine's waits, so other droplets reaching the dying zombie turn back at the
  // check above and neither pay nor count it again.
  zm->isDie = true;
  if (MissionEntiti* me = MissionEntiti::instance.get()) ++me->deaths_acid;
  // Used up, the droplet stays alive (out of sight) to carry the dissolving.
  transform().set_local_scale({0, 0, 0});
  transform().set_position({1000, 1000, 0});
  // The fifth child swaps its box collider for its capsule; a missing child or collider is simply
  // skipped.
  if (GameObject* torso = z.child(4)) {
    if (auto* box = torso->get_component<engine::BoxCollider2D>()) box->set_enabled(false);
    if (auto* capsule = torso->get_component<engine::CapsuleCollider2D>()) capsule->set_enabled(true);
  }
  death::ReleaseWeaponNameRule(*zm);
  // Holds the corpse at its height until WaitDieWater destroys it 1.75 seconds later.
  if (auto* body = z.get_component<engine::Rigidbody2D>())
    body->set_constraints(engine::RigidbodyConstraints::FreezePositionY);
  start_routine(WaitDieWater(Ref<engine::Collider2D>(zombie_collider)));
}

// Counted from the kill, the sounds and effect come at 0.25 seconds, the corpse goes at 1.75 and
// the droplet at 1.9. The droplet must outlast the earlier steps because it hosts this routine.
engine::Routine Water::WaitDieWater(Ref<engine::Collider2D> collision) {
  // Kept as a Ref because something else may destroy the zombie during the waits, so it is tested
  // again before each use.
  Ref<GameObject> z(collision ? &collision->game_object() : nullptr);
  co_await engine::wait(0.25);
  if (!z) co_return;
  ZB_SOUND(Die_Acid);
  ZB_SOUND(Die1);
  if (ZombieManager* zm = z->get_component<ZombieManager>()) death::HideHealthBar(*zm);
  if (ItemManager* im = ItemManager::instance.get())
    SpawnEffect(im->eff_die_water, z->transform().position(), transform().rotation() * UpTilt());
  co_await engine::wait(1.5);
  if (z) world().destroy(*z);
  --GameController::numberZombieCurrent;
  world().log().write("aksfasf" + std::to_string(GameController::numberZombieCurrent));
  co_await engine::wait(0.15);
  world().destroy(game_object());
}

void Water::Splash(const GameObject& blast) {
  Vec3 d = transform().position() - blast.transform().position();
  float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A droplet exactly at the blast's centre has no direction to fly in, and dividing by a zero
  // length would give an unusable velocity.
  if (len <= 0 || !rid) return;
  Vec3 n = d / len;
  // Only the direction counts, not the distance: an offset of (3, 4) becomes (0.6, 0.8) and gives
  // a velocity of (18, 12).
  rid->set_velocity({n.x * 30, n.y * 15});
  if (Liquid* pool = pool_of(game_object())) pool->Splashed(blast, game_object());
}

}  // namespace zorbelin
