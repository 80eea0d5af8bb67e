// The background music, with its saved on/off switch.
#pragma once

#include "platform/audio/audio_source.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/render/sprite.hpp"

namespace zorbelin {

class MusicManager : public engine::Behaviour {
 public:
  static inline engine::Ref<MusicManager> instance;
  engine::Sprite spr_mussic_on, spr_mussic_off;
  engine::Ref<engine::AudioSource> _audio;

  void on_created() override;
  void on_start() override;
  void CheckMusic();
};

}  // namespace zorbelin
