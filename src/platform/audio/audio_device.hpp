// The game's one audio output, shared by every world in the process: SDL's audio subsystem with
// SDL_mixer on it, the mixing channels, the streamed-music slot and the decoded clips.
// Nothing is opened until the first sound is started. Switched off, closed or failed, every call is a
// safe no-op. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/mixer_handles.hpp"

namespace engine {

// One sound on one mixing channel. The serial tells it from a later sound on the same channel, so a stale
// Voice never stops or changes somebody else's sound.
struct Voice {
  int channel = -1;
  std::uint64_t serial = 0;
  explicit operator bool() const { return channel >= 0; }
};

class AudioDevice {
 public:
  enum class State { Closed, Open, Failed, Disabled };

  static constexpr int kMaxVolume = MIX_MAX_VOLUME;
  static constexpr int kInitialChannels = 32;
  // Enough for every crate of a chain reaction at once; past it new sounds are dropped.
  static constexpr int kMaxChannels = 256;

  static AudioDevice& get();
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Off closes the device if it is open, and nothing opens it again until it is switched back on.
  // Switching on also forgets an earlier failure, so the next sound tries to open it again.
  void set_enabled(bool enabled);
  bool enabled() const { return state_ != State::Disabled; }
  State state() const { return state_; }
  // Opens on the first call; true while sound can be heard. A failure is not retried (see set_enabled).
  bool open();
  // Halts everything, frees the decoded clips and the music and closes. Must run before SDL_Quit.
  void close();
  // Why the last open failed.
  const std::string& error() const { return error_; }

  // The one clip object for `file`; `name` is how data files write it. A missing file is not cached.
  AudioClipRef clip(const std::filesystem::path& file, const std::string& name);
  // Decodes `clip` now unless it already is; false (with the reason in `error`) if it cannot be.
  bool decode(const AudioClip& clip, std::string& error);

  // Starts `clip` on a free channel, adding channels when all are busy. Empty when nothing started: the
  // device is not open, the clip cannot be decoded (`error` set) or kMaxChannels sounds already play.
  Voice start(const AudioClip& clip, bool loop, int volume, const void* owner, std::string& error);
  void stop(Voice v);
  bool playing(Voice v) const;
  void set_volume(Voice v, int volume);
  // Every sound started with this owner.
  void stop_all(const void* owner);
  int channel_count() const { return static_cast<int>(channels_.size()); }

  // Streamed music, one track at a time: starting one replaces the one before. Returns its serial, 0 when
  // nothing started.
  std::uint64_t start_music(const AudioClip& track, bool loop, int volume, const void* owner,
                            std::string& error);
  void stop_music(std::uint64_t serial);
  bool music_playing(std::uint64_t serial) const;
  void set_music_volume(std::uint64_t serial, int volume);
  void stop_music_of(const void* owner);

 private:
  AudioDevice() = default;
  struct Decoded {
    AudioClipRef clip;
    ChunkPtr chunk;
    bool failed = false;
    std::string error;
  };
  struct Channel {
    std::uint64_t serial = 0;
    const void* owner = nullptr;
  };
  bool current(Voice v) const;
  int free_channel();

  State state_ = State::Closed;
  std::string error_;
  std::unique_ptr<MixerSession> session_;
  std::map<std::filesystem::path, Decoded> clips_;
  std::vector<Channel> channels_;
  std::uint64_t next_serial_ = 0;
  MusicPtr music_;
  std::filesystem::path music_file_;
  std::uint64_t music_serial_ = 0;
  const void* music_owner_ = nullptr;
};

}  // namespace engine
