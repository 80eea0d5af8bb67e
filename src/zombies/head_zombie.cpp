#include "zombies/head_zombie.hpp"

#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/physics/box_collider_2d.hpp"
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

ZB_REGISTER(HeadZombie) {}

void HeadZombie::on_start() {
  GameObject* z = game_object().parent();
  zombieManager = engine::Ref<ZombieManager>(z ? z->get_component<ZombieManager>() : nullptr);
}

void HeadZombie::on_trigger_begin(const engine::Contact& c) {
  if (!zombieManager || zombieManager->isDie || !c.other_collider) return;
  GameObject& plank = c.other_body_object();
  if (!plank.compare_tag(tags::Wood)) return;
  const Vec2 head = transform().position().xy();
  const Vec2 from = plank.transform().position().xy();
  // Only a plank coming down on the head kills; one pushed in from the side lies lower than the head.
  if (from.y < head.y) return;
  ZombieManager& zm = *zombieManager;
  ZB_SOUND(Die2);
  if (ItemManager* im = ItemManager::instance.get(); im && im->explosion_blood)
    engine::instantiate(im->explosion_blood, {head.x, head.y, 0}, engine::Quat::from_euler({-45, 0, 0}));
  death::HideHealthBar(zm);
  zm.isDie = true;
  death::ReleaseWeaponNameRule(zm);
  GameObject& z = zm.game_object();
  if (GameObject* torso = z.child(4))
    if (auto* bz = torso->get_component<BodyZombie>(); bz && bz->box2d) bz->box2d->set_trigger(true);
  death::Collapse(zm, [from](Vec2 p) { return (p - from) * 3.0f; });
  start_routine(WaitWood());
}

engine::Routine HeadZombie::WaitWood() {
  // This death keeps the "Zombie_1" tag to the end and starts no recount: the count falls by itself.
  death::CoinLabel(GameStatic::reward_die, transform().position(), "plank");
  co_await engine::wait(2.5);
  // A blast that caught the body meanwhile took its tag, and that death's recount leaves it out
  // already: counting it off here as well would win the level with a zombie still standing.
  if (zombieManager && zombieManager->game_object().compare_tag(tags::Zombie_1))
    --GameController::numberZombieCurrent;
  co_await engine::wait(0.1);
  if (zombieManager) world().destroy(zombieManager->game_object());
}

}  // namespace zorbelin
