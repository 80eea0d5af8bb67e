/*
 * Handles the choice of weapon and the pose that goes with it. A button calls SelectItem, which
 * checks the ammunition, sets mode_cartridge and swaps the arm and item pictures, then ends in
 * ApplyAimingPose. That turns the shooter to the crosshair's side and calls LaserGun::DrawLaser,
 * which reads mode_cartridge to choose a laser or an arc, so the mode has to be stored before the
 * pose is applied. The sprites and templates are bound by name in the registration block.
 */
#include "weapons/item_manager.hpp"

#include "audio/sound_manager.hpp"
#include "core/visibility.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "level/player.hpp"
#include "menus/level_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/ui_actions.hpp"
#include "weapons/laser_gun.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;
using engine::Quat;
using engine::Vec3;

ZB_REGISTER(ItemManager) {
  f.field("it_bullet", &ItemManager::it_bullet);
  f.field("it_boom", &ItemManager::it_boom);
  f.field("it_fire", &ItemManager::it_fire);
  f.field("it_tesla", &ItemManager::it_tesla);
  f.field("spr_arm_bullet_left", &ItemManager::spr_arm_bullet_left);
  f.field("spr_arm_bullet_right", &ItemManager::spr_arm_bullet_right);
  f.field("spr_arm_boom_left", &ItemManager::spr_arm_boom_left);
  f.field("spr_arm_boom_right", &ItemManager::spr_arm_boom_right);
  f.field("explosion_bom", &ItemManager::explosion_bom);
  f.field("explosion_bullet", &ItemManager::explosion_bullet);
  f.field("explosion_fire", &ItemManager::explosion_fire);
  f.field("explosion_blood", &ItemManager::explosion_blood);
  f.field("explosion_fire_2", &ItemManager::explosion_fire_2);
  f.field("eff_tesla", &ItemManager::eff_tesla);
  f.field("eff_die_water", &ItemManager::eff_die_water);
  f.field("eff_die_fire", &ItemManager::eff_die_fire);
  f.field("eff_headshot", &ItemManager::eff_headshot);
  f.field("bone", &ItemManager::bone);
  f.field("zombie_die_fire", &ItemManager::zombie_die_fire);
  f.field("zombie_die_fire_3", &ItemManager::zombie_die_fire_3);
  f.field("spr_boom", &ItemManager::spr_boom);
  f.field("spr_molotov", &ItemManager::spr_molotov);
}

ZB_UI_ACTIONS(ItemManager) {
  a.add("SelectItem", &ItemManager::SelectItem);
}

void ItemManager::on_created() {
  instance = engine::Ref<ItemManager>(*this);
}

// Until this is set, SelectItem returns before it touches the weapon in hand.
void ItemManager::on_start() {
  isChangItem = true;
}

// An unknown mode falls back to the bullet, so there is a template to refer to in every case. The
// reference points into this object and is valid no longer than it.
const engine::Prefab& ItemManager::projectile(int mode) const {
  switch (mode) {
    case BOOM:
      return it_boom;
    case FIRE:
      return it_fire;
    case TESLA:
      return it_tesla;
    default:
      return it_bullet;
  }
}

// Ends the hold that SelectItem places on the crosshair. While isPressButton is true, DrawLaser
// leaves the crosshair where it is instead of moving it to the finger, which is still on the
// button.
engine::Routine ItemManager::WaitPressButtonItem() {
  co_await engine::wait(1);
  GameController::isPressButton = false;
}

// Nothing happens without a controller or while the pause or shop panel is shown. An empty weapon
// or an unknown mode leaves mode_cartridge as it was, but the pose is still applied at the end,
// with the weapon already in hand.
void ItemManager::SelectItem(int mode) {
  GameController* gc = GameController::instance.get();
  Player* player = Player::instance.get();
  if (!gc) return;
  // 1.
  if (shown(gc->pn_pause) || shown(gc->pn_shop)) return;
  // 2.
  ZB_SOUND(Button);
  GameController::isPressButton = true;
  // 3.
  if (!isChangItem) return;
  // 4.
  start_routine(WaitPressButtonItem());
  // 5. the tutorial hand-off on levels 1 to 4
  const int N = LevelController::levelCurrent;
  if (N >= 1 && N <= 4 && shown(gc->handItem)) {
    if (N == 1) {
      // Level 1 goes on to point at a zombie's head, by switching on that object's first child.
      // Levels 2 to 4 show the moving hand instead, on level 4 one unit lower.
      GameObject* h = world().find_with_tag(tags::Head_Zombie);
      gc->head = engine::Ref<GameObject>(h);
      if (h && h->child(0)) h->child(0)->set_active(true);
      set_shown(gc->handItem, false);
    } else {
      set_shown(gc->handItem, false);
      set_shown(gc->handMove, true);
      if (N == 4 && gc->handMove)
        gc->handMove->transform().set_position(gc->handMove->transform().position() - Vec3{0, 1, 0});
    }
    // The lifted button goes back under the item bar before the panel is hidden, since it would
    // otherwise stay the child of a hidden object.
    if (gc->pn_black && gc->item)
      if (GameObject* lifted = gc->pn_black->child(0)) lifted->set_parent(gc->item.get(), true);
    set_shown(gc->pn_black, false);
    GameController::mode_gameplay = PLAY;
    ApplyAimingPose();
  }
  // 6.
  gc->start_routine(gc->ChangStatus(0.1f));
  // 7.
  LaserGun* lg = LaserGun::instance.get();
  auto arms = [&](const engine::Sprite& left, const engine::Sprite& right) {
    if (!player) return;
    if (player->spr_arm_left) player->spr_arm_left->sprite = left;
    if (player->spr_arm_right) player->spr_arm_right->sprite = right;
  };
  // A null sprite leaves the picture unchanged, which suits the laser weapons, where the item is
  // only switched off.
  auto show_item = [&](bool on, const engine::Sprite* sprite) {
    if (!player || !player->spr_item) return;
    player->spr_item->set_enabled(on);
    if (sprite) player->spr_item->sprite = *sprite;
  };
  auto show_arrow = [&](bool on) {
    if (!player || !player->arrow) return;
    player->arrow->set_active(on);
    if (on) player->arrow->transform().set_local_euler({0, 0, -75});
  };
  switch (mode) {
    case BULLET:
    case TESLA: {
      int left = mode == BULLET ? gc->number_bullet_current : gc->number_tesla_current;
      // Leaving here keeps the previous weapon, its pictures and its guide.
      if (left < 1) {
        ZB_SOUND(HetDan);
        break;
      }
      show_item(false, nullptr);
      arms(spr_arm_bullet_left, spr_arm_bullet_right);
      mode_cartridge = mode;
      if (player && player->arrow) player->arrow->set_active(false);
      if (lg) lg->SetLaserRenderersEnabled(true);
      break;
    }
    case BOOM:
    case FIRE: {
      int left = mode == BOOM ? gc->number_grenades_current : gc->number_molotov_current;
      if (left < 1) {
        ZB_SOUND(HetDan);
        break;
      }
      // Gives the throw a fixed first aim. DrawLaser keeps it because isPressButton is still true,
      // so with the body at x = -5 the shooter turns right.
      if (gc->crosshair) gc->crosshair->transform().set_position({2, 2, 0});
      mode_cartridge = mode;
      show_arrow(true);
      if (lg) lg->SetLaserRenderersEnabled(false);
      show_item(true, mode == BOOM ? &spr_boom : &spr_molotov);
      arms(spr_arm_boom_left, spr_arm_boom_right);
      break;
    }
    default:
      break;
  }
  // 8.
  ApplyAimingPose();
}

// The arm on the far side from the crosshair does the aiming: the left arm for a target on the
// right, the right arm otherwise, also when both x values are equal. The side is settled before
// DrawLaser runs, which may itself move the crosshair. Nothing is posed unless the controller,
// player, crosshair and both arms exist.
void ItemManager::ApplyAimingPose() {
  GameController* gc = GameController::instance.get();
  Player* p = Player::instance.get();
  LaserGun* lg = LaserGun::instance.get();
  if (!gc || !p || !gc->crosshair || !p->arm_right || !p->arm_left) return;
  GameObject* body = p->arm_right->parent();
  // Without a parent the right arm's own x stands in for the body's.
  float body_x = body ? body->transform().position().x : p->arm_right->transform().position().x;
  bool right_side = gc->crosshair->transform().position().x > body_x;
  GameObject& aiming = right_side ? *p->arm_left : *p->arm_right;
  GameObject& other = right_side ? *p->arm_right : *p->arm_left;
  // The first child of the arm is the point the shot leaves from. The rest angle has to match the
  // arm: angle_1 for the left, angle_0 for the right, as LaserGun::on_start measures them.
  if (lg && aiming.child(0)) lg->DrawLaser(aiming, *aiming.child(0), right_side ? lg->angle_1 : lg->angle_0);
  other.transform().set_rotation(Quat::from_angle_z(0));
  if (p->head) p->head->transform().set_rotation(Quat::from_euler({0, right_side ? 0.0f : 180.0f, 0}));
  // The aiming arm gets 7 and the idle one 5, so the aiming arm is drawn in front on either side.
  if (p->spr_arm_left) p->spr_arm_left->sorting_order = right_side ? 7 : 5;
  if (p->spr_arm_right) p->spr_arm_right->sorting_order = right_side ? 5 : 7;
  // The arm art holds its gun upright when it points left; turned round to the right it is mirrored
  // so that the gun does not hang upside down.
  if (p->spr_arm_left) p->spr_arm_left->flip_y = right_side;
  if (p->spr_arm_right) p->spr_arm_right->flip_y = right_side;
  if (p->spr_item) {
    p->spr_item->flip_y = !right_side;
    p->spr_item->transform().set_local_position(right_side ? Vec3{-330, -12, 0} : Vec3{-327, 10, 0});
  }
}

}  // namespace zorbelin
