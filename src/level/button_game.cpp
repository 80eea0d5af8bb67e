#include "level/button_game.hpp"

#include "audio/music_manager.hpp"
#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/visibility.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "menus/level_controller.hpp"
#include "menus/shop_tutorial.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/ui/ui_actions.hpp"
#include "services/game_services.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(ButtonGame) {}

ZB_UI_ACTIONS(ButtonGame) {
  a.add("ButtonReplay", &ButtonGame::ButtonReplay);
  a.add("ButtonNext", &ButtonGame::ButtonNext);
  a.add("ButtonSound", &ButtonGame::ButtonSound);
  a.add("ButtonMusic", &ButtonGame::ButtonMusic);
  a.add("ButtonMission", &ButtonGame::ButtonMission);
  a.add("ButtonShop", &ButtonGame::ButtonShop);
  a.add("ButtonExitShop", &ButtonGame::ButtonExitShop);
  a.add("ButtonExit", &ButtonGame::ButtonExit);
  a.add("ButtonClaim", &ButtonGame::ButtonClaim);
}

void ButtonGame::ButtonReplay() {
  ZB_SOUND(Button);
  AdsManager::modeshowAdsFull = "replay";
  GameController::isPressButton = true;
  AdsManager::showFullAds();
}

void ButtonGame::ButtonNext() {
  ZB_SOUND(Button);
  AdsManager::modeshowAdsFull = "next";
  AdsManager::showFullAds();
}

// The click is heard only when sound has just been turned on.
void ButtonGame::ButtonSound() {
  Prefs::set(GameStatic::str_sound, Prefs::get(GameStatic::str_sound, 1) != 1 ? 1 : 0);
  if (SoundManager* sm = SoundManager::_instance.get()) sm->CheckSound();
  ZB_SOUND(Button);
}

void ButtonGame::ButtonMusic() {
  ZB_SOUND(Button);
  Prefs::set(GameStatic::str_music, Prefs::get(GameStatic::str_music, 1) != 1 ? 1 : 0);
  if (MusicManager* mm = MusicManager::instance.get()) mm->CheckMusic();
}

}  // namespace zorbelin

namespace zorbelin {

void ButtonGame::ButtonMission() {
  GameController* gc = GameController::instance.get();
  if (!gc || shown(gc->pn_pause) || shown(gc->pn_shop)) return;
  ZB_SOUND(Button);
  gc->ShowMission();
}

void ButtonGame::ButtonShop() {
  GameController* gc = GameController::instance.get();
  if (!gc) return;
  ZB_SOUND(Button);
  GameController::isPressButton = true;
  set_shown(gc->pn_shop, true);
  GameController::mode_gameplay = PAUSE;
  StartShopTutorial(*gc);
  AdsManager::showBanner();
}

void ButtonGame::ButtonExitShop() {
  ZB_SOUND(Button);
  GameController::isPressButton = false;
  GameController* gc = GameController::instance.get();
  if (!gc) return;
  set_shown(gc->pn_pause, false);
  gc->start_routine(gc->ChangStatus(0.1f));
  set_shown(gc->pn_shop, false);
  AdsManager::hideBanner();
}

void ButtonGame::ButtonExit(engine::GameObject* gob) {
  ZB_SOUND(Button);
  if (gob) gob->set_active(false);
  if (GameController* gc = GameController::instance.get()) gc->SetupTutorial();
}

void ButtonGame::ButtonClaim(engine::GameObject* gob) {
  ZB_SOUND(Button);
  if (gob) gob->set_active(false);
  GameController::isEndGame = false;
  GameController* gc = GameController::instance.get();
  if (gc) gc->start_routine(gc->ChangStatus(0.1f));
  if (gob && gob->name() == names::PanelMissionComplete)
    GameController::isShowMissionComplete_1 = false;
  else
    GameController::isShowMissionComplete_2 = false;
}

}  // namespace zorbelin
