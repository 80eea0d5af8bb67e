/*
 * Level pieces that act on trigger contacts, plus a scale correction made once at start. A shot
 * flips a switch, which turns on the first child of every power pole in the level. A spike trap
 * starts a zombie's death on touch, then hands it to a timed routine that takes it off the zombie
 * count and destroys it. The pieces share no state of their own and meet the rest of the game
 * through tags and the global managers.
 */
#include "objects/mechanisms.hpp"

#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/scale_fix.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "objects/blast.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/capsule_collider_2d.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/image.hpp"
#include "weapons/item_manager.hpp"
#include "zombies/death_steps.hpp"
#include "zombies/zombie_manager.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;
using engine::Ref;
using engine::Vec3;

ZB_REGISTER(Switch) {
  f.field("spr_switch", &Switch::spr_switch);
  f.field("sp_switch2", &Switch::sp_switch2);
}
ZB_REGISTER(Chong) {}
ZB_REGISTER(ParentBox) {}
ZB_REGISTER(DestroyStrigger) {}

namespace {
bool is_shot(const engine::Contact& c) {
  if (!c.other_collider) return false;
  const GameObject& o = c.other_collider->game_object();
  return o.compare_tag(tags::Bullet) || o.compare_tag(tags::Trigger_Tesla);
}
}  // namespace

// --- switch

void Switch::on_start() {
  KeepSizeUnderParent(game_object(), 0);
}

void Switch::on_trigger_begin(const engine::Contact& c) {
  // The sprite doubles as the switch's state: once it is no longer `switch1`, further shots stop
  // here.
  if (!is_shot(c) || !spr_switch || spr_switch->sprite.name() != names::switch1) return;
  spr_switch->sprite = sp_switch2;
  world().emit("switch", engine::Json{{"name", game_object().name()}});
  for (GameObject* pole : world().find_all_with_tag(tags::PowerPoles))
    if (GameObject* first = pole->child(0)) first->set_active(true);
}

// --- spike trap

void Chong::on_trigger_begin(const engine::Contact& c) {
  if (!c.other_collider || !c.other_collider->game_object().compare_tag(tags::Zombie_1)) return;
  GameObject& z = c.other_collider->game_object();
  ZombieManager* zm = z.get_component<ZombieManager>();
  ZB_SOUND(Die2);
  death::CoinLabel(GameStatic::reward_die, z.transform().position(), "spikes");
  if (ItemManager* im = ItemManager::instance.get())
    SpawnEffect(im->explosion_blood, z.transform().position(), engine::Quat::from_euler({-45, 0, 0}));
  if (zm && zm->rid_gun) zm->rid_gun->set_body_type(engine::BodyType::Dynamic);
  // The box gives way to the capsule, which WaitChong later turns into a trigger.
  if (auto* box = z.get_component<engine::BoxCollider2D>()) box->set_enabled(false);
  if (auto* capsule = z.get_component<engine::CapsuleCollider2D>()) capsule->set_enabled(true);
  if (zm && zm->img_blood)
    if (GameObject* bar = zm->img_blood->game_object().parent()) bar->set_active(false);
  start_routine(WaitChong(Ref<GameObject>(z)));
  if (zm && zm->gob_Gun) world().destroy(*zm->gob_Gun, 4);
}

// The zombie can be destroyed during either wait, so the reference is tested again after each.
engine::Routine Chong::WaitChong(Ref<GameObject> collision) {
  if (!collision) co_return;
  collision->transform().set_euler({0, 0, -5});
  co_await engine::wait(1);
  if (!collision) co_return;
  if (auto* capsule = collision->get_component<engine::CapsuleCollider2D>()) capsule->set_trigger(true);
  co_await engine::wait(1);
  // A zombie across two traps is taken by each; the first to get here counts it out. One that
  // another death took off meanwhile (its tag gone) is left to that death's recount.
  if (!collision || !collision->compare_tag(tags::Zombie_1)) co_return;
  collision->set_tag(std::string(tags::Untagged));
  --GameController::numberZombieCurrent;
  // 1 + 1 + 2 seconds: the body goes about four seconds after the touch, along with its gun.
  world().destroy(*collision, 2);
}

// --- scale fix and kill zone

void ParentBox::on_start() {
  GameObject* parent = game_object().parent();
  if (!parent) return;
  Vec3 own = transform().local_scale(), ps = parent->transform().local_scale();
  // Cancels the parent's uneven stretch: under a parent scaled (2, 1), an own x of 1 becomes 0.5,
  // so the piece shows 1 by 1. A parent x of zero would divide by zero, so x is kept.
  float x = ps.x == 0 ? own.x : own.x * ps.y / ps.x;
  transform().set_local_scale({x, own.y, 1});
}

// The object carrying this behaviour is destroyed, not the zone it enters.
void DestroyStrigger::on_trigger_begin(const engine::Contact& c) {
  if (c.other_collider && c.other_collider->game_object().compare_tag(tags::DestroyTrigger))
    world().destroy(game_object());
}

}  // namespace zorbelin
