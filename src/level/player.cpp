/*
 * Counts the level's zombies when the shooter is created, then checks that count on every frame to
 * end the game with a win. The count and the end flag are statics of GameController, and on_frame
 * only reads the count.
 */
#include "level/player.hpp"

#include "core/scale_fix.hpp"
#include "core/visibility.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "weapons/item_manager.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(Player) {
  f.field("arm_right", &Player::arm_right);
  f.field("arm_left", &Player::arm_left);
  f.field("head", &Player::head);
  f.field("arrow", &Player::arrow);
  f.field("spr_arm_left", &Player::spr_arm_left);
  f.field("spr_arm_right", &Player::spr_arm_right);
  f.field("spr_item", &Player::spr_item);
}

void Player::on_created() {
  instance = engine::Ref<Player>(*this);
  // Keep the shooter's size whatever the scale of the level copy it arrives in.
  KeepSizeUnderParent(game_object(), 0);
  GameController::numberZombieCurrent = 0;
  // With no object tagged Zombie_1 the count is 0, which on_frame takes as a win.
  GameController::numberZombieCurrent = static_cast<int>(world().find_all_with_tag(tags::Zombie_1).size());
}

void Player::on_frame() {
  // Setting isEndGame closes this branch, so the win is declared once, and not at all if the game
  // has already ended.
  if (!GameController::isEndGame && GameController::numberZombieCurrent <= 0) {
    GameController::isEndGame = true;
    GameController* gc = GameController::instance.get();
    if (gc && !shown(gc->pn_mission)) gc->ShowWin();
  }
}

}  // namespace zorbelin
