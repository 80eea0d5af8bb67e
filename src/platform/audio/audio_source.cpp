/*
 * Plays a component's clip either on a mixer channel through Audio or as the world's streamed
 * track through Music, and keeps the handle it got back so that later calls reach its own sound.
 * play() fills voice_ or track_, stop() empties both, and is_playing() asks the system that issued
 * the handle. Volume and mute are public fields, so on_frame() compares them with the values last
 * applied and passes on any difference.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>

#include "platform/audio/music.hpp"
#include "platform/data/type_registry.hpp"

namespace engine {

ZB_REGISTER(AudioSource) {
  f.field("clip", &AudioSource::clip);
  f.field("loop", &AudioSource::loop);
  f.field("playOnAwake", &AudioSource::playOnAwake);
  f.field("mute", &AudioSource::mute);
  f.field("volume", &AudioSource::volume);
  f.field("stream", &AudioSource::stream);
}

void AudioSource::play() {
  // Stopping comes before the checks, so a call with no clip or on an inactive source still ends
  // the earlier sound.
  stop();
  if (!clip || !active_and_enabled()) return;
  applied_mute_ = mute;
  applied_volume_ = volume;
  if (stream) {
    Music& music = Music::of(world());
    music.set_volume(volume);
    music.set_muted(mute);
    track_ = music.play(clip, loop);
    return;
  }
  voice_ = Audio::of(world()).play(clip, {.loop = loop, .volume = volume, .muted = mute});
  silent_loop_ = !voice_ && loop;
}

void AudioSource::stop() {
  // find_system: a source going away with its world must not create systems the world is tearing down.
  if (Audio* audio = world().find_system<Audio>()) audio->stop(voice_);
  if (Music* music = world().find_system<Music>()) music->stop(track_);
  voice_ = {};
  track_ = 0;
  silent_loop_ = false;
}

bool AudioSource::is_playing() const {
  if (track_) {
    Music* music = world().find_system<Music>();
    return music && music->playing(track_);
  }
  if (voice_) {
    Audio* audio = world().find_system<Audio>();
    return audio && audio->playing(voice_);
  }
  return silent_loop_;
}

void AudioSource::play_one_shot(const AudioClipRef& once, float volume_scale) {
  if (!once || !active_and_enabled()) return;
  Audio& audio = Audio::of(world());
  // Finished voices are dropped here, when another one-shot is requested, which keeps the list
  // from growing with each shot.
  std::erase_if(one_shots_, [&](const OneShot& s) { return !audio.playing(s.voice); });
  Voice v = audio.play(once, {.volume = volume * volume_scale, .muted = mute, .one_shot = true});
  // The scale is stored rather than the product so that apply_volume() can recompute it: at scale
  // 0.5, moving volume from 1 to 0.6 takes the shot from 0.5 to 0.3.
  if (v) one_shots_.push_back({v, volume_scale});
}

void AudioSource::set_mute(bool muted) {
  mute = muted;
  apply_volume();
}

void AudioSource::set_volume(float v) {
  volume = v;
  apply_volume();
}

void AudioSource::apply_volume() {
  applied_mute_ = mute;
  applied_volume_ = volume;
  if (Audio* audio = world().find_system<Audio>()) {
    audio->set_volume(voice_, volume, mute);
    for (const OneShot& s : one_shots_) audio->set_volume(s.voice, volume * s.scale, mute);
  }
  // Once another play() has replaced the track the tickets differ, and this source no longer
  // alters the music's volume.
  if (Music* music = world().find_system<Music>(); music && track_ && music->ticket() == track_) {
    music->set_volume(volume);
    music->set_muted(mute);
  }
}

void AudioSource::on_enabled() {
  if (playOnAwake) play();
}

void AudioSource::on_disabled() {
  stop();
}

void AudioSource::on_frame() {
  if (mute != applied_mute_ || volume != applied_volume_) apply_volume();
}

}  // namespace engine
