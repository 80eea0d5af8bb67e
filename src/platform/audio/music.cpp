/*
 * Runs one world's single music track over the shared AudioDevice. Each play() ends the previous
 * track and issues a new ticket for the caller, while device_serial_ identifies the stream on the
 * device and stays 0 when the track is silent.
 */
#include "platform/audio/music.hpp"

namespace engine {

Music::~Music() {
  AudioDevice::get().stop_music_of(this);
}

std::uint64_t Music::play(const AudioClipRef& track, bool loop) {
  stop();
  if (!track) return 0;
  track_ = track;
  loop_ = loop;
  // Incrementing first makes the first ticket 1, which leaves 0 free to mean no track.
  ticket_ = ++next_ticket_;
  int level = mixer_level(volume_, muted_);
  Audio& audio = Audio::of(world_);
  if (track->found() && audio.audible()) {
    std::string error;
    device_serial_ = AudioDevice::get().start_music(*track, loop, level, this, error);
    if (!device_serial_)
      audio.report_once("music:" + track->name(),
                        "audio: cannot stream " + track->shown() + " (" + error + "); playing silently");
  }
  // Silent plays are recorded too; the last value is true only when a stream started and its level
  // is above zero.
  played_.push_back(
      {world_.clock().scene_time(), track->name(), false, loop, device_serial_ != 0 && level > 0});
  return ticket_;
}

void Music::stop() {
  AudioDevice::get().stop_music(device_serial_);
  device_serial_ = 0;
  ticket_ = 0;
  track_.reset();
}

void Music::stop(std::uint64_t ticket) {
  if (ticket != 0 && ticket == ticket_) stop();
}

bool Music::playing(std::uint64_t ticket) const {
  if (ticket == 0 || ticket != ticket_) return false;
  if (device_serial_) return AudioDevice::get().music_playing(device_serial_);
  return loop_;
}

void Music::set_volume(float volume) {
  volume_ = volume;
  apply_volume();
}

void Music::set_muted(bool muted) {
  muted_ = muted;
  apply_volume();
}

void Music::apply_volume() {
  AudioDevice::get().set_music_volume(device_serial_, mixer_level(volume_, muted_));
}

}  // namespace engine
