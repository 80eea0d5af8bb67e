// The one source of sound effects. Every effect operation plays its clip once, overlapping, only while
// the saved "sound" switch is exactly 1.
#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/render/sprite.hpp"

namespace zorbelin {

class SoundManager : public engine::Behaviour {
 public:
  engine::Ref<engine::AudioSource> _audio;
  engine::AudioClipRef button, bullet, bullet_wall, bullet_shield, boom, tnt, molotov, electricity, hetdan,
      nem_bom, nem_molotov, tesla, die_1, die_2, die_acid, glass_explosion, level_complete, acid;
  int sound = 1;
  static inline engine::Ref<SoundManager> _instance;
  engine::Sprite spr_sound_on, spr_sound_off;

  void on_created() override;
  void on_start() override;

  void Button();
  void Bullet();
  void Tesla();
  void NemBoom();
  void NemMolotov();
  void HetDan();
  void BulletWall();
  void BulletShield();
  void GlassExplosion();
  void BoomExplosion();
  void TNTExplosion();
  void MolotovExplosion();
  void Acid();
  void Electricity();
  void Die1();
  void Die2();
  void Die_Acid();
  void Win();
  void CheckSound();

 private:
  void play(const engine::AudioClipRef& clip, const char* operation);
};

// Plays through the live manager, if the scene has one.
#define ZB_SOUND(op)                                                                        \
  do {                                                                                      \
    if (::zorbelin::SoundManager* sm = ::zorbelin::SoundManager::_instance.get()) sm->op(); \
  } while (0)

}  // namespace zorbelin
