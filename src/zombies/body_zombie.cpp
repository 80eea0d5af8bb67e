/*
 * Turns contacts with the torso into a zombie's injury or death, choosing by the tag of what
 * touched it. A fatal contact prepares the body through the death helpers and starts a timed
 * routine, which clears the zombie's tag, starts the controller's win routine and destroys the
 * zombie. Apart from blasts, the killing rows first test the shared isDie flag. Bullets, boxes,
 * tesla and electricity set it at once; gears and blasts leave it to Explosion, which reads it
 * after its wait to tell whether this death must still be counted.
 */
#include "zombies/body_zombie.hpp"

#include <algorithm>

#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/vocabulary.hpp"
#include "level/bullet.hpp"
#include "level/game_controller.hpp"
#include "missions/mission_entiti.hpp"
#include "objects/blast.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "weapons/item_manager.hpp"
#include "zombies/death_steps.hpp"
#include "zombies/zombie_manager.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

ZB_REGISTER(BodyZombie) {
  f.field("zombieManager", &BodyZombie::zombieManager);
  f.field("rigidbody", &BodyZombie::rigidbody);
  f.field("box2d", &BodyZombie::box2d);
  f.field("prf_limbs", &BodyZombie::prf_limbs);
}

namespace {

// Compared with a squared speed, so it stands for a speed under 0.00001: in effect, a body at
// rest.
constexpr float kEqualVelocity = 1e-10f;

// Callers name the effect by a pointer to member, so one null check covers both the manager and
// the chosen prefab; if either is absent, nothing appears. Effects are placed at z 0 whatever
// depth the caller passes.
void spawn(const engine::Prefab ItemManager::*which, Vec3 at, Quat rot) {
  ItemManager* im = ItemManager::instance.get();
  if (im && im->*which) engine::instantiate(im->*which, {at.x, at.y, 0}, rot);
}

const Quat kBloodTilt = Quat::from_euler({-45, 0, 0});
const Quat kHeadshotTilt = Quat::from_euler({-90, 0, 0});

}  // namespace

// Dereferences zombieManager without a test, so callers must have checked it. The contact handlers
// do that by returning early.
GameObject& BodyZombie::zombie() const {
  return zombieManager->game_object();
}

bool BodyZombie::AtHeadHeight(float y) const {
  // The head is found by position as child 0, just as HeadZombie finds the torso as child 4, so
  // reordering the zombie's children breaks both.
  GameObject* head = zombieManager ? zombie().child(0) : nullptr;
  return head && y > head->transform().position().y - 0.05f;
}

void BodyZombie::on_collision_begin(const engine::Contact& c) {
  if (!zombieManager) return;
  ZombieManager& zm = *zombieManager;
  GameObject& other = c.other_body_object();
  const Vec2 at = c.point();
  // Rows are tested one after another; a row that does not stop lets the later ones act too.
  if (other.compare_tag(tags::IronBox) && !zm.isDie) {
    spawn(&ItemManager::explosion_blood, {at.x, at.y, 0}, kBloodTilt);
    Crushed(other, at, zombie().parent());
  }
  if (other.compare_tag(tags::Gear)) {
    // A gear leaves isDie false until Explosion's wait is over, so this test stops zombies killed
    // another way, and FirstMeeting is what stops the same gear from starting a second death.
    if (zm.isDie) return;
    if (FirstMeeting(other)) TornByGear(other, 2);
  }
  if (other.compare_tag(tags::Bullet) && !zm.isDie) BulletHit(other, at);
  if (other.compare_tag(tags::Fire)) MolotovBreaks(other, at);
}

void BodyZombie::on_trigger_begin(const engine::Contact& c) {
  if (!zombieManager || !c.other_collider) return;
  ZombieManager& zm = *zombieManager;
  GameObject& other = c.other_collider->game_object();
  GameObject& other_body = c.other_body_object();
  if (other.compare_tag(tags::Gear) || other_body.compare_tag(tags::Gear)) {
    if (zm.isDie) return;
    // The tag may sit on the collider's object or on its body's. Preferring the body gives
    // colliders that share a tagged body one identity for FirstMeeting.
    GameObject& gear = other_body.compare_tag(tags::Gear) ? other_body : other;
    if (FirstMeeting(gear)) TornByGear(gear, 1);
  }
  // The torso merely stops a plank. Death by plank is decided in HeadZombie.
  if (other_body.compare_tag(tags::Wood) && c.other_body) c.other_body->set_velocity({0, 0});
  // As a trigger, a box kills just when the torso's own body is at rest; a moving torso is left
  // alone.
  if (other_body.compare_tag(tags::IronBox) && !zm.isDie && rigidbody &&
      rigidbody->velocity().length_squared() < kEqualVelocity) {
    zombie().set_tag(std::string(tags::Untagged));
    spawn(&ItemManager::explosion_blood, transform().position(), kBloodTilt);
    GameController* gc = GameController::instance.get();
    Crushed(other_body, transform().position().xy(), gc && gc->canvas ? gc->canvas.get() : nullptr);
  }
  if (other.compare_tag(tags::Trigger_Tesla) && !zm.isDie) {
    ZB_SOUND(Die2);
    // Must come before DieTesla starts, since that routine picks the reward from isHeadshot.
    if (AtHeadHeight(other.transform().position().y)) {
      zm.isHeadshot = true;
      spawn(&ItemManager::eff_headshot, transform().position(), kHeadshotTilt);
    }
    death::HideHealthBar(zm);
    zm.isDie = true;
    // Scaling to zero hides the zombie yet keeps the object alive, which the routine started below
    // still needs.
    zombie().transform().set_local_scale({0, 0, 0});
    if (GameController* gc = GameController::instance.get(); gc && gc->eff_die_black)
      engine::instantiate(gc->eff_die_black, transform().position(), Quat{});
    // The charge's flash and the skeleton it lights up, over the scorch.
    spawn(&ItemManager::eff_tesla, transform().position(), Quat{});
    start_routine(DieTesla());
  }
  if (other.compare_tag(tags::Electricity) && !zm.isDie) {
    ZB_SOUND(Electricity);
    death::HideHealthBar(zm);
    zm.isDie = true;
    death::ReleaseWeaponNameRule(zm);
    // The weapon leaves the zombie before the scale drops to zero; as a child it would shrink out
    // of sight too.
    if (zm.gob_Gun) zm.gob_Gun->set_parent(zombie().parent(), true);
    spawn(&ItemManager::bone, transform().position(), Quat{});
    zombie().transform().set_local_scale({0, 0, 0});
    start_routine(Electricity());
  }
  // There is no isDie test here, so a blast also throws a zombie that is already dying. Explosion
  // makes that test later and leaves the count alone for such a zombie.
  if (other.compare_tag(tags::Explosion_Bom) && FirstMeeting(other)) {
    ZB_SOUND(Die2);
    death::ReleaseWeaponNameRule(zm);
    death::CoinLabel(GameStatic::reward_die, transform().position(), "blast");
    if (box2d) box2d->set_trigger(true);
    Vec2 blast = other.transform().position().xy();
    death::Collapse(
        zm,
        [blast](Vec2 p) {
          // The added 1 lifts parts level with the blast: one standing 1 to the right gets (1, 0)
          // + (0, 1), times 10, so (10, 10).
          return ((p - blast) + Vec2{0, 1}) * 10.0f;
        },
        [blast](Vec2 p) { return death::BlastSpin(p - blast); });
    Limbs(blast);
    start_routine(Explosion(1.5f));
  }
}

void BodyZombie::Limbs(Vec2 blast) {
  if (!prf_limbs) return;
  GameObject& limbs = engine::instantiate(prf_limbs, transform().position(), Quat{});
  // The bits fly out like the zombie's own parts, each its own way from where it sits.
  for (std::size_t i = 0; i < limbs.child_count(); ++i) {
    GameObject* c = limbs.child(i);
    auto* body = c->get_component<engine::Rigidbody2D>();
    if (!body) continue;
    Vec2 p = c->transform().position().xy();
    // Same formula as for the zombie's own parts but with factor 6, so a limb 1 to the right of
    // the blast leaves at (6, 6).
    body->set_velocity(((p - blast) + Vec2{0, 1}) * 6.0f);
    body->set_angular_velocity(death::BlastSpin(p - blast));
  }
}

bool BodyZombie::FirstMeeting(GameObject& thing) {
  // Entries whose object is gone are dropped first, so the list holds no more than the live things
  // this torso has met.
  std::erase_if(met_, [](const engine::Ref<GameObject>& r) { return !r; });
  for (const auto& r : met_)
    if (r.get() == &thing) return false;
  met_.emplace_back(thing);
  return true;
}

void BodyZombie::Crushed(GameObject& box, Vec2 at, GameObject* weapon_parent) {
  ZombieManager& zm = *zombieManager;
  zm.isDie = true;
  ZB_SOUND(Die2);
  death::CoinLabel(GameStatic::reward_die, transform().position(), "crush");
  death::HideHealthBar(zm);
  auto* box_body = box.get_component<engine::Rigidbody2D>();
  // The box's velocity is read here and again for the force below, so it must not be zeroed before
  // both. A box with x velocity -3 gives a push of 3 and a force of 6.
  death::FallApart(zm, box_body ? -box_body->velocity().x : 0);
  if (rigidbody) rigidbody->set_constraints(engine::RigidbodyConstraints::None);
  death::ReleaseWeaponShieldRule(zm, weapon_parent);
  if (rigidbody && box_body) {
    rigidbody->add_force_at({-2 * box_body->velocity().x, 0}, at);
    box_body->set_velocity({0, 0});
  }
  death::ExcludeFromRaycasts(zm);
  start_routine(ZombieDie());
}

// The factor scales speed with distance from the gear's centre: a part 0.5 to the right leaves at
// 1 after a collision (factor 2) and at 0.5 after a trigger contact (factor 1).
void BodyZombie::TornByGear(const GameObject& gear, float factor) {
  ZombieManager& zm = *zombieManager;
  ZB_SOUND(Die2);
  death::HideHealthBar(zm);
  death::ReleaseWeaponNameRule(zm);
  if (zm.rid_gun) {
    zm.rid_gun->set_gravity_scale(3);
    zm.rid_gun->set_mass(10);
  }
  death::CoinLabel(GameStatic::reward_die, transform().position(), "gear");
  if (box2d) box2d->set_trigger(true);
  Vec2 g = gear.transform().position().xy();
  death::Collapse(zm, [g, factor](Vec2 p) { return (p - g) * factor; });
  start_routine(Explosion(1.5f, true));
}

void BodyZombie::BulletHit(GameObject& bullet_object, Vec2 at) {
  ZombieManager& zm = *zombieManager;
  Bullet* bullet = bullet_object.get_component<Bullet>();
  bulletmanager = engine::Ref<Bullet>(bullet);
  zm.current_blood -= ZombieManager::BulletDamage(GameStatic::damage);
  spawn(&ItemManager::explosion_blood, {at.x, at.y, 0}, kBloodTilt);
  if (bullet) {
    // number_life counts the hits a bullet outlasts: starting at 2, it goes to 1, then 0, and the
    // third hit destroys it.
    if (bullet->number_life < 1) {
      world().destroy(bullet_object);
    } else {
      --bullet->number_life;
      bullet->MoveBullet(at);
    }
  }
  // A head hit costs 5 on top of the bullet's damage. With 7 blood and a bullet worth 2, a body
  // hit leaves 5, while a head hit leaves 0 and kills.
  if (AtHeadHeight(at.y)) {
    spawn(&ItemManager::eff_headshot, {at.x, at.y, 0}, kHeadshotTilt);
    zm.current_blood -= 5;
    if (MissionEntiti* me = MissionEntiti::instance.get()) ++me->deaths_headshot;
    zm.isHeadshot = true;
  }
  if (zm.current_blood <= 0) {
    ZB_SOUND(Die2);
    // isHeadshot is not reset between hits, so a fatal body shot after an earlier head hit also
    // takes the headshot reward and label.
    death::CoinLabel(zm.isHeadshot ? GameStatic::reward_headshot : GameStatic::reward_die,
                     transform().position(), zm.isHeadshot ? "headshot" : "bullet");
    zm.isDie = true;
    death::HideHealthBar(zm);
    start_routine(ZombieDie());
    auto* bullet_body = bullet_object.get_component<engine::Rigidbody2D>();
    death::FallApart(zm, bullet_body ? -bullet_body->velocity().x : 0);
    if (rigidbody) rigidbody->set_constraints(engine::RigidbodyConstraints::None);
    death::ReleaseWeaponShieldRule(zm, zombie().parent());
    if (rigidbody && bullet_body) rigidbody->add_force_at({-1.25f * bullet_body->velocity().x, 0}, at);
    death::ExcludeFromRaycasts(zm);
  }
}

void BodyZombie::MolotovBreaks(GameObject& molotov, Vec2 at) {
  ZB_SOUND(MolotovExplosion);
  Vec3 m = molotov.transform().position();
  spawn(&ItemManager::explosion_fire_2, {m.x, m.y, 0}, Quat{});
  // A molotov that strikes below the torso's centre starts its fire 0.5 higher than the molotov
  // itself.
  float lift = at.y < transform().position().y ? 0.5f : 0;
  FireBurst({m.x, m.y + lift, 0}, kTorsoBurst);
  world().destroy(molotov);
}

engine::Routine BodyZombie::ZombieDie() {
  // CountZombies leaves out a zombie without its tag, so clearing it takes this one out of later
  // recounts while the corpse still lies there.
  zombie().set_tag(std::string(tags::Untagged));
  co_await engine::wait(0.1);
  // The torso box stays solid for the first 0.1 s, then stops colliding; 2 s later the body is
  // frozen.
  if (box2d) box2d->set_trigger(true);
  co_await engine::wait(2);
  if (rigidbody) rigidbody->set_constraints(engine::RigidbodyConstraints::FreezeAll);
  if (GameController* gc = GameController::instance.get()) start_routine(gc->ShowWin(0));
  co_await engine::wait(0.1);
  world().log().write("afaf" + std::to_string(GameController::numberZombieCurrent));
  // The weapon was moved out of the zombie at death, so destroying the zombie does not remove it.
  // It is looked up beforehand because the reference is held by the zombie's own manager.
  GameObject* gun = zombieManager && zombieManager->gob_Gun ? zombieManager->gob_Gun.get() : nullptr;
  world().destroy(zombie());
  if (gun) world().destroy(*gun);
}

engine::Routine BodyZombie::Explosion(float t, bool by_gear) {
  zombie().set_tag(std::string(tags::Untagged));
  spawn(&ItemManager::explosion_blood, transform().position(), kBloodTilt);
  co_await engine::wait(t);
  ZombieManager& zm = *zombieManager;
  // Still false means no other death claimed this zombie during the wait. If a bullet finished it
  // meanwhile, isDie is set and neither the count nor the mission tallies change here.
  if (!zm.isDie) {
    zm.isDie = true;
    // The count drops by this zombie, but never below the zombies still standing: when two go up in the
    // same blast, the first one's recount already left the second out, and taking it off again would
    // declare the win with a zombie on its feet.
    --GameController::numberZombieCurrent;
    // With a count of 1 and one zombie still standing, the decrement gives 0 and the maximum
    // restores 1.
    if (GameController* gc = GameController::instance.get())
      GameController::numberZombieCurrent = std::max(GameController::numberZombieCurrent, gc->CountZombies());
    if (MissionEntiti* me = MissionEntiti::instance.get()) {
      ++me->deaths_grenades;
      if (by_gear) ++me->deaths_gear;
    }
  }
  if (GameController* gc = GameController::instance.get()) start_routine(gc->ShowWin(0));
  co_await engine::wait(0.1);
  world().log().write("afafboommmmmmm" + std::to_string(GameController::numberZombieCurrent));
  world().destroy(zombie());
}

engine::Routine BodyZombie::DieTesla() {
  ZombieManager& zm = *zombieManager;
  zombie().set_tag(std::string(tags::Untagged));
  death::CoinLabel(zm.isHeadshot ? GameStatic::reward_headshot : GameStatic::reward_die,
                   transform().position(), "tesla");
  if (MissionEntiti* me = MissionEntiti::instance.get()) ++me->deaths_tesla;
  // No wait comes before this, unlike in the other routines, so a tesla death reaches the win
  // routine at once and the zombie is gone 0.1 s later.
  if (GameController* gc = GameController::instance.get()) start_routine(gc->ShowWin(0));
  co_await engine::wait(0.1);
  world().destroy(zombie());
}

engine::Routine BodyZombie::Electricity() {
  zombie().set_tag(std::string(tags::Untagged));
  death::CoinLabel(GameStatic::reward_die, transform().position(), "electricity");
  // The hidden zombie is kept for 2.5 s, and the mission tally and win routine wait with it; the
  // coin label has already appeared.
  co_await engine::wait(2.5);
  if (MissionEntiti* me = MissionEntiti::instance.get()) ++me->deaths_electricity;
  if (GameController* gc = GameController::instance.get()) start_routine(gc->ShowWin(0));
  co_await engine::wait(0.1);
  world().destroy(zombie());
}

}  // namespace zorbelin
