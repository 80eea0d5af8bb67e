// Background music for one world: a track streamed from its file while it plays (a long track is never
// decoded whole), one at a time. Silent for the same reasons as Audio, and recorded the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/object/world.hpp"

namespace engine {

class Music : public System {
 public:
  explicit Music(World& world) : world_(world) {}
  ~Music() override;
  static Music& of(World& world) { return world.system<Music>(); }

  // Starts `track` from its beginning, replacing whatever played. Returns a ticket that playing() and
  // stop() take, so that whoever started a track can tell whether it is still theirs.
  std::uint64_t play(const AudioClipRef& track, bool loop = true);
  void stop();
  // Stops the track only if `ticket` is still the one playing.
  void stop(std::uint64_t ticket);
  // Silent, a looping track counts as playing until it is stopped or replaced; a track that does not
  // loop ends at once.
  bool playing() const { return playing(ticket_); }
  bool playing(std::uint64_t ticket) const;
  std::uint64_t ticket() const { return ticket_; }
  const AudioClipRef& track() const { return track_; }

  float volume() const { return volume_; }
  void set_volume(float volume);
  bool muted() const { return muted_; }
  void set_muted(bool muted);

  const std::vector<PlayedSound>& played() const { return played_; }

 private:
  void apply_volume();

  World& world_;
  AudioClipRef track_;
  bool loop_ = false;
  float volume_ = 1;
  bool muted_ = false;
  std::uint64_t ticket_ = 0;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t device_serial_ = 0;  // 0 while silent
  std::vector<PlayedSound> played_;
};

}  // namespace engine
