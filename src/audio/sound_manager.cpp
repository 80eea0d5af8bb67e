/*
 * Plays sound effects and background music and keeps both in line with their saved switches. Each
 * effect method hands its clip and a name to play(), which checks the switch at that moment, plays
 * the clip once and emits a "sound" event. CheckSound and CheckMusic re-read their own key and
 * pass the result to the shared helper apply_switch, which starts or stops the source and swaps
 * the icon found by scene_icon. A caller that changes a switch must therefore store the key first
 * and call the check afterwards.
 */
#include "audio/sound_manager.hpp"

#include "audio/music_manager.hpp"
#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "menus/home_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/single_instance.hpp"
#include "platform/ui/image.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(SoundManager) {
  f.field("_audio", &SoundManager::_audio);
  f.field("button", &SoundManager::button);
  f.field("bullet", &SoundManager::bullet);
  f.field("bullet_wall", &SoundManager::bullet_wall);
  f.field("bullet_shield", &SoundManager::bullet_shield);
  f.field("boom", &SoundManager::boom);
  f.field("tnt", &SoundManager::tnt);
  f.field("molotov", &SoundManager::molotov);
  f.field("electricity", &SoundManager::electricity);
  f.field("hetdan", &SoundManager::hetdan);
  f.field("nem_bom", &SoundManager::nem_bom);
  f.field("nem_molotov", &SoundManager::nem_molotov);
  f.field("tesla", &SoundManager::tesla);
  f.field("die_1", &SoundManager::die_1);
  f.field("die_2", &SoundManager::die_2);
  f.field("die_acid", &SoundManager::die_acid);
  f.field("glass_explosion", &SoundManager::glass_explosion);
  f.field("level_complete", &SoundManager::level_complete);
  f.field("acid", &SoundManager::acid);
  f.field("spr_sound_on", &SoundManager::spr_sound_on);
  f.field("spr_sound_off", &SoundManager::spr_sound_off);
}

// The quoted keys are separate from the C++ member names, so renaming a member leaves its key,
// with its spelling, as it was.
ZB_REGISTER(MusicManager) {
  f.field("spr_mussic_on", &MusicManager::spr_mussic_on);
  f.field("spr_mussic_off", &MusicManager::spr_mussic_off);
  f.field("_audio", &MusicManager::_audio);
}

namespace {

// The icon of the scene that is running: the home screen's in the menu, the level screen's in a level.
engine::Image* scene_icon(bool music) {
  // The icon is looked up on each call because it belongs to the running scene's controller, not
  // to the managers. With no controller present, or in any other scene, the result is null and the
  // caller leaves icons alone.
  const std::string& scene = engine::world().scene_name();
  if (scene == scenes::Game) {
    if (GameController* gc = GameController::instance.get())
      return (music ? gc->img_mussic : gc->img_sound).get();
  }
  if (scene == scenes::Menu) {
    if (HomeController* home = HomeController::instance.get())
      return (music ? home->img_mussic : home->img_sound).get();
  }
  return nullptr;
}

// Source and icon are handled independently: a missing source still lets the icon change, and a
// missing icon still lets the audio start or stop. Off both stops and mutes, so on has to undo
// both; play() alone would leave the source muted.
void apply_switch(engine::AudioSource* source, bool on, engine::Image* icon, const engine::Sprite& on_sprite,
                  const engine::Sprite& off_sprite) {
  if (source) {
    if (on) {
      source->play();
      source->set_mute(false);
    } else {
      source->stop();
      source->set_mute(true);
    }
  }
  if (icon) icon->sprite = on ? on_sprite : off_sprite;
}

}  // namespace

void SoundManager::on_created() {
  engine::claim_single_instance(*this, _instance);
}

void SoundManager::on_start() {
  // An instance that is not the registered one leaves here, before it can touch the saved key, the
  // audio or the icon.
  if (_instance.get() != this) return;
  sound = Prefs::get(GameStatic::str_sound, 1);
  Prefs::set(GameStatic::str_sound, 1);
  CheckSound();
}

void SoundManager::CheckSound() {
  bool on = Prefs::get(GameStatic::str_sound, 1) != 0;
  apply_switch(_audio.get(), on, scene_icon(false), spr_sound_on, spr_sound_off);
}

// The switch is read on every call, so a change applies from the next effect without any
// notification. While it is off there is neither sound nor event; while it is on, the event goes
// out even if no audio source is set.
void SoundManager::play(const engine::AudioClipRef& clip, const char* operation) {
  if (Prefs::get(GameStatic::str_sound, 1) != 1) return;
  if (engine::AudioSource* src = _audio.get()) src->play_one_shot(clip);
  world().emit("sound", engine::Json{{"name", operation}});
}

void SoundManager::Button() {
  play(button, "Button");
}
void SoundManager::Bullet() {
  play(bullet, "Bullet");
}
void SoundManager::Tesla() {
  play(tesla, "Tesla");
}
void SoundManager::NemBoom() {
  play(nem_bom, "NemBoom");
}
void SoundManager::NemMolotov() {
  play(nem_molotov, "NemMolotov");
}
void SoundManager::HetDan() {
  play(hetdan, "HetDan");
}
void SoundManager::BulletWall() {
  play(bullet_wall, "BulletWall");
}
void SoundManager::BulletShield() {
  play(bullet_shield, "BulletShield");
}
void SoundManager::GlassExplosion() {
  play(glass_explosion, "GlassExplosion");
}
void SoundManager::BoomExplosion() {
  play(boom, "BoomExplosion");
}
void SoundManager::TNTExplosion() {
  play(tnt, "TNTExplosion");
}
void SoundManager::MolotovExplosion() {
  play(molotov, "MolotovExplosion");
}
void SoundManager::Acid() {
  play(acid, "Acid");
}
void SoundManager::Electricity() {
  play(electricity, "Electricity");
}
void SoundManager::Die1() {
  play(die_1, "Die1");
}
void SoundManager::Die2() {
  play(die_2, "Die2");
}
void SoundManager::Die_Acid() {
  play(die_acid, "Die_Acid");
}
void SoundManager::Win() {
  play(level_complete, "Win");
}

void MusicManager::on_created() {
  engine::claim_single_instance(*this, instance);
}

void MusicManager::on_start() {
  if (instance.get() != this) return;
  CheckMusic();
}

// A key that was never saved reads as 1, so music plays on a first run. ButtonMusic calls this
// after each toggle as well.
void MusicManager::CheckMusic() {
  bool on = Prefs::get(GameStatic::str_music, 1) != 0;
  apply_switch(_audio.get(), on, scene_icon(true), spr_mussic_on, spr_mussic_off);
}

}  // namespace zorbelin
