/*
 * Carries out the level screen's button actions and routes the back key to the same actions. Most
 * work by changing GameController's static flags and showing or hiding its panels. Replay, next,
 * back to levels and pause instead store a mode string and call the advert gate. Resuming always
 * goes through the controller's ChangStatus routine with a 0.1 s delay, whether it comes from the
 * pause panel, the shop, a claimed mission or a PausesPlay object being hidden.
 */
#include "level/button_game.hpp"

#include "audio/music_manager.hpp"
#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/visibility.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "level/show_me.hpp"
#include "menus/level_controller.hpp"
#include "menus/menu_rate.hpp"
#include "menus/shop_tutorial.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/ui_actions.hpp"
#include "services/ads_manager.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(ButtonGame) {}
ZB_REGISTER(PausesPlay) {}

ZB_UI_ACTIONS(ButtonGame) {
  a.add("ButtonReplay", &ButtonGame::ButtonReplay);
  a.add("ButtonNext", &ButtonGame::ButtonNext);
  a.add("ButtonLevel", &ButtonGame::ButtonLevel);
  a.add("ButtonPause", &ButtonGame::ButtonPause);
  a.add("ButtonResume", &ButtonGame::ButtonResume);
  a.add("ButtonSound", &ButtonGame::ButtonSound);
  a.add("ButtonMusic", &ButtonGame::ButtonMusic);
  a.add("ButtonMission", &ButtonGame::ButtonMission);
  a.add("ButtonShop", &ButtonGame::ButtonShop);
  a.add("ButtonExitShop", &ButtonGame::ButtonExitShop);
  a.add("ButtonShowPnAds", &ButtonGame::ButtonShowPnAds);
  a.add("ButtonCancelShowAds", &ButtonGame::ButtonCancelShowAds);
  a.add("ButtonShowAds", &ButtonGame::ButtonShowAds);
  a.add("ButtonExit", &ButtonGame::ButtonExit);
  a.add("ButtonClaim", &ButtonGame::ButtonClaim);
}

void ButtonGame::ButtonReplay() {
  ZB_SOUND(Button);
  // The mode has to be stored before showFullAds, which takes no argument to tell it which button
  // asked.
  AdsManager::modeshowAdsFull = "replay";
  GameController::isPressButton = true;
  AdsManager::showFullAds();
}

void ButtonGame::ButtonNext() {
  ZB_SOUND(Button);
  AdsManager::modeshowAdsFull = "next";
  AdsManager::showFullAds();
}

void ButtonGame::ButtonLevel() {
  ZB_SOUND(Button);
  AdsManager::modeshowAdsFull = "backLevel";
  AdsManager::showFullAds();
}

// Pause never stacks on the pause panel or the shop, and then makes no sound either.
void ButtonGame::ButtonPause() {
  GameController* gc = GameController::instance.get();
  if (!gc || shown(gc->pn_pause) || shown(gc->pn_shop)) return;
  ZB_SOUND(Button);
  GameController::isPressButton = true;
  AdsManager::modeshowAdsFull = "pause";
  AdsManager::showFullAds();
}

void ButtonGame::ButtonResume() {
  ZB_SOUND(Button);
  // The press flag is cleared even when no controller exists; hiding the panel and restarting play
  // need one. The routine is started on the controller, so it does not depend on this object.
  GameController::isPressButton = false;
  GameController* gc = GameController::instance.get();
  if (!gc) return;
  set_shown(gc->pn_pause, false);
  gc->start_routine(gc->ChangStatus(0.1f));
}

// The click is heard only when sound has just been turned on.
void ButtonGame::ButtonSound() {
  // 1 becomes 0, and 0 or any other value becomes 1. The key is written before CheckSound because
  // that method reads it back.
  Prefs::set(GameStatic::str_sound, Prefs::get(GameStatic::str_sound, 1) != 1 ? 1 : 0);
  if (SoundManager* sm = SoundManager::_instance.get()) sm->CheckSound();
  ZB_SOUND(Button);
}

void ButtonGame::ButtonMusic() {
  // This click obeys the sound switch, not the music switch, so it can be heard whichever way
  // music is being turned.
  ZB_SOUND(Button);
  Prefs::set(GameStatic::str_music, Prefs::get(GameStatic::str_music, 1) != 1 ? 1 : 0);
  if (MusicManager* mm = MusicManager::instance.get()) mm->CheckMusic();
}

void ButtonGame::ButtonMission() {
  GameController* gc = GameController::instance.get();
  if (!gc || shown(gc->pn_pause) || shown(gc->pn_shop)) return;
  ZB_SOUND(Button);
  gc->ShowMission();
}

// Unlike pause, the shop stops play directly and does not pass through the full-screen advert
// gate; it shows a banner for as long as it is open.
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

// Leaving the shop resumes play the way the pause panel's resume does.
void ButtonGame::ButtonExitShop() {
  // This call also makes the click, clears the press flag and schedules the return to play, so
  // none of that is repeated below.
  ButtonResume();
  GameController* gc = GameController::instance.get();
  if (!gc) return;
  set_shown(gc->pn_shop, false);
  AdsManager::hideBanner();
}

void ButtonGame::ButtonShowPnAds() {
  ZB_SOUND(Button);
  if (GameController* gc = GameController::instance.get()) set_shown(gc->pn_showAds, true);
}

void ButtonGame::ButtonCancelShowAds() {
  ZB_SOUND(Button);
  if (GameController* gc = GameController::instance.get()) set_shown(gc->pn_showAds, false);
}

void ButtonGame::ButtonShowAds() {
  ZB_SOUND(Button);
  AdsManager::showRewardAdsVideo();
}

// The panel may be null; the tutorial setup still runs then.
void ButtonGame::ButtonExit(engine::GameObject* gob) {
  ZB_SOUND(Button);
  if (gob) gob->set_active(false);
  if (GameController* gc = GameController::instance.get()) gc->SetupTutorial();
}

// Closes a mission panel and lets play go on. The panel's name decides which flag is cleared:
// "Panel Mission Complete" clears the first, and any other name, or a null panel, clears the
// second.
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

void ButtonGame::BackKey() {
  GameController* gc = GameController::instance.get();
  if (!gc) return;
  // A running demonstration takes the key before any panel is looked at, so one press ends the
  // demonstration and does nothing else.
  if (ShowMe::demonstrating && ShowMe::instance) {
    ShowMe::instance->YourTurn();
    return;
  }
  MenuRate* rate = MenuRate::instance.get();
  // The order of these tests settles which panel reacts when several are shown. With the video
  // offer open over the shop, the first press closes the offer and the next one the shop.
  if (rate && shown(rate->panelRate)) {
    rate->Later();
  } else if (shown(gc->pn_showAds)) {
    ButtonCancelShowAds();
  } else if (shown(gc->pn_shop)) {
    ButtonExitShop();
  } else if (shown(gc->pn_pause)) {
    ButtonResume();
  } else if (shown(gc->pn_win) || shown(gc->pn_lose)) {
    // The end panels have nothing to resume, so back acts as their button to the levels, advert
    // gate included.
    ButtonLevel();
  } else if (!shown(gc->pn_black) && !shown(gc->pn_mission)) {
    // A tutorial step or the mission panel holds the game still for a reason of its own; pausing
    // over it would let resume start play under it.
    ButtonPause();
  }
}

// Sets the mode directly, with no panel, sound or advert, so whatever shows the object pauses the
// level.
void PausesPlay::on_enabled() {
  GameController::mode_gameplay = PAUSE;
}

void PausesPlay::on_disabled() {
  GameController* gc = GameController::instance.get();
  // Not when the scene is being taken down around it.
  if (!gc || game_object().destroy_pending() || gc->game_object().destroy_pending()) return;
  // The controller runs the routine because this object is the one being hidden.
  gc->start_routine(gc->ChangStatus(0.1f));
}

}  // namespace zorbelin
