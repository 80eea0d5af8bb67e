#include "objects/fire.hpp"

#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "missions/mission_entiti.hpp"
#include "objects/blast.hpp"
#include "objects/wood.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/render/sprite_animator.hpp"
#include "platform/ui/image.hpp"
#include "weapons/item_manager.hpp"
#include "zombies/death_steps.hpp"
#include "zombies/zombie_manager.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;
using engine::Quat;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

ZB_REGISTER(Fire) {}

ZB_REGISTER(Effect_Fire) {
  f.field("t", &Effect_Fire::t);
  f.field("prent_rig", &Effect_Fire::prent_rig);
  f.field("col2d", &Effect_Fire::col2d);
}

namespace {
constexpr float kAtRest = 1e-10f;
// How far below and beside a resting piece's centre something must be for it to lie on it: a little
// more than a piece's radius.
constexpr float kSupportReach = 0.2f;

bool named(const GameObject* o, std::string_view name) {
  return o && o->name() == name;
}

// The health bar holder: the grandparent of the bar's fill.
GameObject* bar_holder(const ZombieManager& zm) {
  GameObject* bar = zm.img_blood ? zm.img_blood->game_object().parent() : nullptr;
  return bar ? bar->parent() : nullptr;
}

// A plank catching fire shows its flame; one already burning is not reported again.
void ShowFlame(GameObject& plank) {
  GameObject* flame = plank.child(0);
  if (flame && flame->active_self()) return;
  if (flame) flame->set_active(true);
  plank.world().emit("burn", engine::Json{{"name", plank.name()}});
}

bool dying(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p->destroy_pending()) return true;
  return false;
}
}  // namespace

// --- the molotov

void Fire::on_start() {
  Launch(game_object(), 1.25f);
  start_routine(DestroyFire());
}

engine::Routine Fire::DestroyFire() {
  co_await engine::wait(5);
  world().destroy(game_object());
}

void Fire::on_trigger_begin(const engine::Contact& c) {
  if (c.other_collider && c.other_collider->game_object().compare_tag(tags::DestroyTrigger))
    world().destroy(game_object());
}

void Fire::on_collision_begin(const engine::Contact& c) {
  const GameObject& other = c.other_body_object();
  if (other.compare_tag(tags::Water)) {
    ZB_SOUND(Acid);
    world().destroy(game_object());
    return;
  }
  if (!other.compare_tag(tags::Wall) && !other.compare_tag(tags::Wood) && !other.compare_tag(tags::Ex_Fire) &&
      !other.compare_tag(tags::Glass) && !other.compare_tag(tags::IronBox))
    return;
  ZB_SOUND(MolotovExplosion);
  Vec3 m = transform().position();
  if (ItemManager* im = ItemManager::instance.get()) SpawnEffect(im->explosion_fire_2, {m.x, m.y, 0});
  world().destroy(game_object());
  // Broken on a floor, the pieces start half a unit up so that they clear it; on a ceiling, at the bottle.
  float lift = c.point().y < m.y ? 0.5f : 0.0f;
  FireBurst({m.x, m.y + lift, 0}, kMolotovBurst);
}

// --- a fire piece

void Effect_Fire::on_start() {
  t = 0;
  GameObject* r = root();
  prent_rig = Ref<engine::Rigidbody2D>(r ? r->get_component<engine::Rigidbody2D>() : nullptr);
}

void Effect_Fire::on_physics_step() {
  t += world().clock().fixed_delta_time();
  if (t <= 0.5f || !prent_rig) return;
  if (prent_rig->body_type() == engine::BodyType::Dynamic &&
      prent_rig->velocity().length_squared() < kAtRest) {
    prent_rig->set_body_type(engine::BodyType::Static);
    if (col2d) col2d->set_trigger(true);
    resting_ = true;
  } else if (resting_ && !Supported()) {
    // What it lay on is gone (a plank burnt away, a crate blown up): it falls and lands again.
    resting_ = false;
    t = 0;
    prent_rig->set_body_type(engine::BodyType::Dynamic);
    if (col2d) col2d->set_trigger(false);
  }
}

bool Effect_Fire::Supported() const {
  auto& physics = world().system<engine::PhysicsWorld>();
  Vec2 at = prent_rig->game_object().transform().position().xy();
  for (float dx : {-kSupportReach, 0.0f, kSupportReach})
    if (physics.overlap_point(at + Vec2{dx, -kSupportReach})) return true;
  return false;
}

// A spent piece goes out: its flame is hidden and its body stops where it is, so that nothing of it
// keeps falling through the level.
void Effect_Fire::on_destroyed() {
  GameObject* r = root();
  if (!r || dying(*r)) return;
  if (GameObject* flame = r->child(0); flame && flame != &game_object()) flame->set_active(false);
  if (prent_rig && prent_rig->body_type() == engine::BodyType::Dynamic)
    prent_rig->set_body_type(engine::BodyType::Static);
}

void Effect_Fire::on_collision_begin(const engine::Contact& c) {
  GameObject& other = c.other_body_object();
  if (other.compare_tag(tags::Wood))
    if (Wood* w = other.get_component<Wood>()) IgnitePlank(*w);
  if (other.compare_tag(tags::Fire)) {
    // A molotov breaking on a piece whose collider is still solid: the molotov's own handler bursts too.
    ZB_SOUND(MolotovExplosion);
    Vec2 p = c.point();
    if (ItemManager* im = ItemManager::instance.get()) SpawnEffect(im->explosion_bullet, {p.x, p.y, 0});
    world().destroy(other);
    FireBurst({p.x, p.y + 0.4f, 0}, kFireOnFireBurst);
  }
  if (other.compare_tag(tags::TNT)) {
    ZB_SOUND(TNTExplosion);
    Explode(transform().position(), transform().rotation(), "fire-on-tnt");
    world().destroy(game_object());
  }
}

void Effect_Fire::on_trigger_begin(const engine::Contact& c) {
  if (!c.other_collider) return;
  GameObject& other = c.other_collider->game_object();
  if (other.compare_tag(tags::DestroyTrigger)) world().destroy(game_object());
  if (other.compare_tag(tags::Wood))
    if (Wood* w = other.get_component<Wood>()) IgnitePlank(*w);
  if (other.compare_tag(tags::Zombie_1)) SetOnFire(*c.other_collider);
}

void Effect_Fire::IgnitePlank(Wood& w) {
  if (w.isFire) return;
  w.isFire = true;
  GameObject& plank = w.game_object();
  ShowFlame(plank);
  // Fire runs through every plank that lies on another plank, wherever it is in the level.
  if (w.idWood == 5) {
    for (GameObject* o : world().find_all_with_tag(tags::Wood)) {
      Wood* other = o->get_component<Wood>();
      if (o == &plank || !other || other->idWood != 5) continue;
      ShowFlame(*o);
      start_routine(waitFire(Ref<GameObject>(*o)));
    }
  }
  start_routine(waitFire(Ref<GameObject>(plank)));
}

engine::Routine Effect_Fire::waitFire(Ref<GameObject> abc) {
  co_await engine::wait(2.5);
  if (!abc || abc->destroy_pending()) co_return;
  Vec3 at = abc->transform().position();
  world().destroy(*abc);
  if (GameController* gc = GameController::instance.get()) SpawnEffect(gc->eff_wood_tesla, at);
}

void Effect_Fire::SetOnFire(engine::Collider2D& zombie_collider) {
  GameObject& z = zombie_collider.game_object();
  ZombieManager* zm = z.get_component<ZombieManager>();
  ItemManager* im = ItemManager::instance.get();
  if (!zm || zm->isDie || !im) return;
  ZB_SOUND(Die2);
  zm->isDie = true;
  // The burning figure stands in for the zombie while it burns.
  GameObject* head = z.child(0);
  const engine::Prefab* figure_prefab = named(head, names::Head_1)   ? &im->zombie_die_fire
                                        : named(head, names::Head_2) ? &im->zombie_die_fire_3
                                                                     : nullptr;
  GameObject* figure = figure_prefab ? SpawnEffect(*figure_prefab, z.transform().position()) : nullptr;
  GameObject* rider_parent = figure ? figure->child(0) : nullptr;
  if (GameObject* holder = bar_holder(*zm); holder && rider_parent) holder->set_parent(rider_parent, true);
  death::ReleaseWeaponNameRule(*zm);
  GameObject* r = root();
  if (zm->rid_gun && r) zm->rid_gun->game_object().set_parent(r, true);
  if (zm->gob_Gun) world().destroy(*zm->gob_Gun, 3);
  z.transform().set_local_scale({0, 0, 0});
  // Hidden, the zombie's body has nothing left to stand on: it is held where it burns, so that its
  // scorch mark appears there.
  if (auto* body = z.get_component<engine::Rigidbody2D>())
    body->set_constraints(engine::RigidbodyConstraints::FreezeAll);
  // The piece is used up; its behaviour stays alive to drain the zombie.
  if (r) {
    r->transform().set_local_scale({0, 0, 0});
    r->transform().set_local_position({-1000, -1000, 0});
  }
  if (figure && rider_parent && im->explosion_fire) {
    GameObject& rider = engine::instantiate(im->explosion_fire, figure->transform().position(),
                                            transform().rotation() * UpTilt(), rider_parent);
    if (auto* body = rider.get_component<engine::Rigidbody2D>())
      body->set_body_type(engine::BodyType::Static);
    if (GameObject* second = rider.child(1)) second->transform().set_local_scale({0, 0, 0});
  }
  start_routine(SubBlood(Ref<engine::Collider2D>(zombie_collider), Ref<GameObject>(figure)));
}

engine::Routine Effect_Fire::SubBlood(Ref<engine::Collider2D> collision, Ref<GameObject> zomFire) {
  Ref<ZombieManager> zm(collision ? collision->game_object().get_component<ZombieManager>() : nullptr);
  while (collision) {
    co_await engine::wait(0.2);
    if (!collision || !zm) co_return;
    GameObject& z = collision->game_object();
    GameObject* head = z.child(0);
    const bool robot = named(head, names::Head_2);
    if (named(head, names::Head_1))
      zm->current_blood -= 0.075f;
    else if (robot)
      zm->current_blood -= 0.15f;
    if (zm->current_blood > 0.1f) continue;
    ZB_SOUND(Die1);
    Vec3 figure_at = zomFire ? zomFire->transform().position() : z.transform().position();
    death::CoinLabel(GameStatic::reward_die, figure_at, "fire");
    MissionEntiti* me = MissionEntiti::instance.get();
    if (me) ++me->deaths_fire;
    Vec3 scorch_at = z.transform().position();
    if (robot) {
      if (me) ++me->robot_deaths_fire;
      scorch_at += Vec3{0, 0.4f, 0};
    }
    if (GameController* gc = GameController::instance.get()) SpawnEffect(gc->eff_die_black, scorch_at);
    GameObject* holder = bar_holder(*zm);
    if (holder) holder->set_active(false);
    if (zomFire) {
      if (auto* animator = zomFire->get_component<engine::SpriteAnimator>()) animator->set_enabled(false);
      if (holder) holder->set_parent(zomFire->parent(), true);
      world().destroy(*zomFire);
    }
    world().destroy(z);
    if (GameController* gc = GameController::instance.get()) start_routine(gc->ShowWin(1.1f));
    world().destroy(game_object(), 1.2f);
    co_return;
  }
}

}  // namespace zorbelin
