// Sound effects for one world: clips by name, sounds started on the shared audio device, and a record of
// every sound the game asked for, heard or not (headless runs and tests read it).
//
// Audio::set_enabled(false) keeps the process away from SDL audio entirely (headless runs): every call
// still records what was asked and is otherwise silent. A device that cannot be opened gives one
// line in the debug log and the same silence; play goes on.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/object/world.hpp"

namespace engine {

struct PlayedSound {
  double time = 0;  // scene time
  std::string clip;
  bool one_shot = false;
  bool loop = false;
  // It reached a real mixing channel at a volume above zero.
  bool heard = false;
};

class Audio : public System {
 public:
  explicit Audio(World& world) : world_(world) {}
  // Halts what this world started.
  ~Audio() override;
  static Audio& of(World& world) { return world.system<Audio>(); }

  // Process-wide, for every world. Off for headless runs; turning it off closes an open device.
  static void set_enabled(bool enabled);
  static bool enabled();
  // Closes the device (it opens again on the next sound); the application calls it before SDL_Quit.
  static void close_device();

  // "gunshot.wav" -> data/sounds/gunshot.wav, else the build's generated/sounds/gunshot.wav. A missing
  // file is logged once and plays silently.
  AudioClipRef clip(std::string_view name);
  // Decodes now rather than on the first play (this opens the device).
  void preload(const AudioClipRef& clip);

  struct PlayOptions {
    bool loop = false;
    float volume = 1;  // 0..1
    bool muted = false;
    bool one_shot = false;  // for the record only
  };
  // An empty Voice when the sound is silent (no clip, no device, unreadable file, every channel busy).
  Voice play(const AudioClipRef& clip, const PlayOptions& options);
  void stop(Voice voice);
  bool playing(Voice voice) const;
  void set_volume(Voice voice, float volume, bool muted);

  // Opens the device on first use; false while sound cannot be heard. The first failure is logged.
  bool audible();
  // Writes `line` to the debug log unless a line with this key was written before.
  void report_once(const std::string& key, const std::string& line);

  // The latest requests (at most kMaxRecorded), oldest first; play_count() counts them all.
  static constexpr std::size_t kMaxRecorded = 10000;
  const std::vector<PlayedSound>& played() const { return played_; }
  std::size_t play_count() const { return play_count_; }

 private:
  void record(PlayedSound sound);

  World& world_;
  std::set<std::string> reported_;
  std::vector<PlayedSound> played_;
  std::size_t play_count_ = 0;
};

// 0..1 volume and a mute flag as a mixer level.
int mixer_level(float volume, bool muted);

}  // namespace engine
