#include "level/button_game.hpp"

#include "audio/music_manager.hpp"
#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "level/game_controller.hpp"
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
