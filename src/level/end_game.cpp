/*
 * Runs the win and lose animations as coroutines and pays the win reward. LoadLevelComplete saves
 * the star count, flies in the stars, grows the panel pieces and pays last. The counter
 * unpaid_wins_ links it to on_destroyed, which pays whatever an interrupted animation still owes,
 * so each win is paid by one of the two and not by both. The free functions at the end reach the
 * current instance and do nothing when there is none.
 */
#include "level/end_game.hpp"

#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "level/game_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/pref_store.hpp"
#include "platform/time/tween.hpp"
#include "platform/ui/label.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(EndGame) {
  f.field("star_on", &EndGame::star_on);
  f.field("star_off", &EndGame::star_off);
  f.field("showObjectWin", &EndGame::showObjectWin);
  f.field("showObjectLose", &EndGame::showObjectLose);
  f.field("txt_reward_win", &EndGame::txt_reward_win);
}

void EndGame::on_created() {
  instance = engine::Ref<EndGame>(*this);
}

void EndGame::on_destroyed() {
  // Left through a win panel's button (or the scene's end) while the animation ran: the coins the
  // panel showed are the player's all the same. Not once the store is gone (the game is closing).
  while (unpaid_wins_ > 0 && world().has_prefs()) PayWinReward();
}

// The counter drops first, which is what ends the loop in on_destroyed. A balance of 50 with a
// reward of 300 is saved as 350.
void EndGame::PayWinReward() {
  --unpaid_wins_;
  engine::PrefStore& prefs = world().prefs();
  prefs.set_int(GameStatic::str_coin, prefs.get_int(GameStatic::str_coin, 0) + GameStatic::reward_win);
  world().emit("coin", engine::Json{{"amount", GameStatic::reward_win}});
  world().log().write("adfd win");
}

void EndGame::LevelComplete() {
  start_routine(LoadLevelComplete());
}

void EndGame::LevelFailed() {
  start_routine(LoadLevelFailed());
}

// With each mission saved as 0 or 1 the result runs from 1 to 3; finishing the level alone earns
// the first star.
int EndGame::StarCount() {
  const int L = GameController::level_current;
  return 1 + Prefs::get(keys::mission_1(L), 0) + Prefs::get(keys::mission_2(L), 0);
}

engine::Routine EndGame::LoadLevelComplete() {
  if (txt_reward_win) txt_reward_win->text = "Spoil: " + std::to_string(GameStatic::reward_win);
  // Counted before the first wait, so leaving at any point of the animation finds the win still
  // owed. The stars are saved early for the same reason.
  ++unpaid_wins_;
  const int s = StarCount();
  Prefs::set(keys::star(GameController::level_current), s);
  auto& tweens = world().tweens();
  for (int i = 0; i < s; ++i) {
    co_await engine::wait(0.5);
    auto idx = static_cast<std::size_t>(i);
    // A missing star is skipped only after its half-second wait, so the later ones keep their
    // timing.
    if (idx >= star_on.size() || idx >= star_off.size() || !star_on[idx] || !star_off[idx]) continue;
    engine::GameObject& star = *star_on[idx];
    engine::Vec3 slot = star_off[idx]->transform().position();
    star.set_active(true);
    // The star takes the slot's x and y but keeps its own z, so its depth does not change.
    tweens.move(star, {slot.x, slot.y, star.transform().position().z}, 0.5f).ease(engine::Ease::InOutExpo);
    // Index 1, the second star, ends up larger than the others.
    float size = i == 1 ? 1.3f : 1.0f;
    tweens.scale_to(star, {size, size, 0}, 1.0f);
  }
  co_await engine::wait(0.4);
  // Pieces start 0.1 s apart. Three stars and five pieces put the payment about 1.5 + 0.4 + 0.5 =
  // 2.4 s after the start.
  for (auto& o : showObjectWin) {
    co_await engine::wait(0.1);
    if (o) tweens.scale_to(*o, {1, 1, 0}, 0.3f);
  }
  if (unpaid_wins_ > 0) PayWinReward();
}

engine::Routine EndGame::LoadLevelFailed() {
  auto& tweens = world().tweens();
  for (auto& o : showObjectLose) {
    co_await engine::wait(0.1);
    if (o) tweens.scale_to(*o, {1, 1, 0}, 0.3f);
  }
}

void EndGameLevelComplete() {
  if (EndGame* e = EndGame::instance.get()) e->LevelComplete();
}

void EndGameLevelFailed() {
  if (EndGame* e = EndGame::instance.get()) e->LevelFailed();
}

}  // namespace zorbelin
