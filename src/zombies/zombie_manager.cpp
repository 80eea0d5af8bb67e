/*
 * Sets up a zombie's health and weapon body at the start, then redraws the health bar from
 * current_blood on each frame.
 */
#include "zombies/zombie_manager.hpp"

#include "core/scale_fix.hpp"

#include "platform/data/type_registry.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/ui/image.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(ZombieManager) {
  f.field("total_blood", &ZombieManager::total_blood);
  f.field("img_blood", &ZombieManager::img_blood);
  f.field("gob_Gun", &ZombieManager::gob_Gun);
}

// Levels outside 0 to 5 cost no health.
float ZombieManager::BulletDamage(int damage) {
  switch (damage) {
    case 0:
      return 0.3f;
    case 1:
      return 0.6f;
    case 2:
      return 1.0f;
    case 3:
      return 1.5f;
    case 4:
      return 3.0f;
    case 5:
      return 5.0f;
    default:
      return 0;
  }
}

void ZombieManager::on_start() {
  isDie = false;
  current_blood = total_blood;
  rid_gun =
      engine::Ref<engine::Rigidbody2D>(gob_Gun ? gob_Gun->get_component<engine::Rigidbody2D>() : nullptr);
  // The zombie keeps its authored size whatever the container's scale.
  KeepSizeUnderParent(game_object(), 1);
}

void ZombieManager::on_frame() {
  // The fill is the share of health left, so 0.7 of 1 gives 0.7; with a total of zero there is no
  // share to work out and the bar stays as it was.
  if (img_blood && total_blood != 0) img_blood->fill_amount = current_blood / total_blood;
}

}  // namespace zorbelin
