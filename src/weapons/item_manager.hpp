// The weapon in hand, the projectile and effect templates, and the shooter's aiming pose.
#pragma once

#include <array>

#include "platform/data/field_traits.hpp"
#include "platform/data/prefab.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/render/sprite.hpp"

namespace zorbelin {

enum MODE_CARTRIDGE { BULLET = 0, BOOM = 1, FIRE = 2, TESLA = 3 };

class ItemManager : public engine::Behaviour {
 public:
  static inline engine::Ref<ItemManager> instance;
  static inline int mode_cartridge = BULLET;
  static inline bool isChangItem = false;

  engine::Prefab it_bullet, it_boom, it_fire, it_tesla;
  engine::Sprite spr_arm_bullet_left, spr_arm_bullet_right, spr_arm_boom_left, spr_arm_boom_right;
  engine::Prefab explosion_bom, explosion_bullet, explosion_fire, explosion_blood, explosion_fire_2,
      eff_tesla, eff_die_water, eff_die_fire, eff_headshot, bone, zombie_die_fire, zombie_die_fire_3;
  engine::Sprite spr_boom, spr_molotov;

  void on_created() override;
  void on_start() override;

  void SelectItem(int mode);
  engine::Routine WaitPressButtonItem();
  // Turns the shooter to the crosshair's side and redraws the guide for the weapon in hand.
  void ApplyAimingPose();

  // The projectile template of a weapon.
  const engine::Prefab& projectile(int mode) const;
};

}  // namespace zorbelin
