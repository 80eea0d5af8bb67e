// A sound-emitting component: its own clip (played with play(), looping or not, streamed as music when
// `stream` is set) and any number of overlapping one-shots.
//
//   { "type": "AudioSource", "clip": "music/theme.ogg", "loop": true, "stream": true, "volume": 0.6 }
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/object/behaviour.hpp"

namespace engine {

class AudioSource : public Behaviour {
 public:
  AudioClipRef clip;
  bool loop = false;
  // Plays `clip` each time the source becomes active: when it is created, and when it is shown again.
  bool playOnAwake = true;
  // Muted sounds go on playing at volume zero, one-shots included.
  bool mute = false;
  float volume = 1;  // 0..1, for play() and one-shots alike
  // The clip is streamed as the game's music (one track at a time) instead of being decoded whole.
  bool stream = false;

  // Starts `clip` from the beginning, cutting off this source's earlier play().
  void play();
  // Stops what play() started; one-shots ring out.
  void stop();
  // Whether what play() started still sounds. A silent play (headless, no device, missing file) counts as
  // playing while it loops, until stop(); otherwise it ends at once.
  bool is_playing() const;
  // Plays `once` to its end on a channel of its own, over everything else this source plays. Does
  // nothing on a hidden source.
  void play_one_shot(const AudioClipRef& once, float volume_scale = 1);

  // These apply at once to what is playing; assigning the fields directly applies at the next frame.
  void set_mute(bool muted);
  void set_volume(float v);

  // The channel of what play() started; empty while silent or streamed.
  Voice voice() const { return voice_; }

  void on_enabled() override;
  void on_disabled() override;
  void on_frame() override;

 private:
  struct OneShot {
    Voice voice;
    float scale;
  };
  void apply_volume();

  Voice voice_;
  std::vector<OneShot> one_shots_;
  std::uint64_t track_ = 0;  // Music ticket of a streamed play()
  bool silent_loop_ = false;
  bool applied_mute_ = false;
  float applied_volume_ = 1;
};

}  // namespace engine
