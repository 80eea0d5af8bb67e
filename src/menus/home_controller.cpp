/*
 * Panels are switched by showing and hiding their objects, and no variable records the open one,
 * so Back works out from what is visible which button method to run. The balance and the sound and
 * music switches live in Prefs: the buttons write there first, then have the audio managers check
 * again, and the balance labels follow the stored coins frame by frame. The static hidePnLevel
 * picks the opening panel in on_start and is cleared on the way back to the home screen.
 */
#include "menus/home_controller.hpp"

#include <string>

#include "audio/music_manager.hpp"
#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/visibility.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/ui_actions.hpp"
#include "services/ads_manager.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;
using engine::Ref;

ZB_REGISTER(HomeController) {
  f.field("pn_Home", &HomeController::pn_Home);
  f.field("pn_Level", &HomeController::pn_Level);
  f.field("pn_Shop", &HomeController::pn_Shop);
  f.field("pn_watchVideo", &HomeController::pn_watchVideo);
  f.field("txt_coin", &HomeController::txt_coin);
  f.field("txt_coin_shop", &HomeController::txt_coin_shop);
  f.field("img_mussic", &HomeController::img_mussic);
  f.field("img_sound", &HomeController::img_sound);
  f.field("cantLoadAds", &HomeController::cantLoadAds);
  f.field("btnShop", &HomeController::btnShop);
  f.field("pn_quit", &HomeController::pn_quit);
}

ZB_UI_ACTIONS(HomeController) {
  a.add("ButtonPlay", &HomeController::ButtonPlay);
  a.add("ButtonBackHome", &HomeController::ButtonBackHome);
  a.add("ButtonShop", &HomeController::ButtonShop);
  a.add("ButtonShowPnReward", &HomeController::ButtonShowPnReward);
  a.add("ButtonCanPnReward", &HomeController::ButtonCanPnReward);
  a.add("ButtonShowAds", &HomeController::ButtonShowAds);
  a.add("ButtonSound", &HomeController::ButtonSound);
  a.add("ButtonMusic", &HomeController::ButtonMusic);
  a.add("ButtonQuitYes", &HomeController::ButtonQuitYes);
  a.add("ButtonQuitNo", &HomeController::ButtonQuitNo);
}

// The reference is set here rather than in on_start because LevelController reaches the shop
// button through it from its own on_start.
void HomeController::on_created() {
  instance = Ref<HomeController>(*this);
}

void HomeController::on_start() {
  AdsManager::showBanner();
  // Writes the balance back unchanged, or 0 when none is saved, so the key exists from here on.
  Prefs::set(GameStatic::str_coin, Prefs::get(GameStatic::str_coin, 0));
  // The same flag drives both lines with opposite sense, so exactly one of the two panels is asked
  // to show.
  set_shown(pn_Home, !hidePnLevel);
  set_shown(pn_Level, hidePnLevel);
  // The switch services outlive the scene: this scene's icons take their state now.
  if (SoundManager* sm = SoundManager::_instance.get()) sm->CheckSound();
  if (MusicManager* mm = MusicManager::instance.get()) mm->CheckMusic();
}

void HomeController::on_frame() {
  // The balances count their way to a new one, as on the level screen.
  const int coins = Prefs::get(GameStatic::str_coin, 0);
  // Unscaled time keeps the count running at its own pace when game time is slowed or stopped.
  // Each label has its own counter, as a shared one would be handed dt twice a frame.
  const double dt = world().clock().unscaled_delta_time();
  if (txt_coin) txt_coin->text = std::to_string(coins_shown_.shown(coins, dt));
  if (txt_coin_shop) txt_coin_shop->text = std::to_string(shop_coins_shown_.shown(coins, dt));
  if (engine::Input::of(world()).key("back")) Back();
}

void HomeController::Back() {
  // The tests run from the topmost layer down and one call closes one layer: with the video prompt
  // open over the shop, the first press closes the prompt and the next one the shop. A new popup
  // belongs above the panels it can cover.
  if (shown(pn_quit)) {
    ButtonQuitNo();
  } else if (shown(pn_watchVideo)) {
    ButtonCanPnReward();
  } else if (shown(pn_Shop)) {
    ButtonBackHome(pn_Shop.get());
  } else if (shown(pn_Level)) {
    ButtonBackHome(pn_Level.get());
  } else if (shown(pn_Home)) {
    ZB_SOUND(Button);
    set_shown(pn_quit, true);
  }
}

void HomeController::ButtonPlay() {
  ZB_SOUND(Button);
  set_shown(pn_Home, false);
  set_shown(pn_Level, true);
}

void HomeController::ButtonBackHome(GameObject* gob) {
  ZB_SOUND(Button);
  // Without this reset, a later load of the menu scene would open on the level select again.
  hidePnLevel = false;
  set_shown(pn_Home, true);
  if (gob) gob->set_active(false);
}

void HomeController::ButtonShop() {
  ZB_SOUND(Button);
  set_shown(pn_Home, false);
  set_shown(pn_Shop, true);
}

void HomeController::ButtonShowPnReward() {
  ZB_SOUND(Button);
  set_shown(pn_watchVideo, true);
}

void HomeController::ButtonCanPnReward() {
  ZB_SOUND(Button);
  set_shown(pn_watchVideo, false);
}

void HomeController::ButtonShowAds() {
  ZB_SOUND(Button);
  // Only asks for the video; the prompt stays up, and no coins are added here.
  AdsManager::showRewardAdsVideo();
}

void HomeController::ButtonSound() {
  // A missing key counts as on, so the first press stores 0; a stored value other than 1 turns to
  // 1.
  Prefs::set(GameStatic::str_sound, Prefs::get(GameStatic::str_sound, 1) != 1 ? 1 : 0);
  if (SoundManager* sm = SoundManager::_instance.get()) sm->CheckSound();
  // After the switch: the click is heard only when sound has just come on.
  ZB_SOUND(Button);
}

void HomeController::ButtonMusic() {
  ZB_SOUND(Button);
  Prefs::set(GameStatic::str_music, Prefs::get(GameStatic::str_music, 1) != 1 ? 1 : 0);
  if (MusicManager* mm = MusicManager::instance.get()) mm->CheckMusic();
}

void HomeController::ButtonQuitYes() {
  ZB_SOUND(Button);
  world().emit("quit");
  world().request_quit();
}

void HomeController::ButtonQuitNo() {
  ZB_SOUND(Button);
  set_shown(pn_quit, false);
}

}  // namespace zorbelin
