/*
 * Turns one world's sound requests into calls on the process-wide AudioDevice and remembers what
 * was asked. A name becomes a clip in clip(); play() then scales the volume, opens the device
 * through audible(), starts a channel and records the request whether or not it sounded. A clip
 * that cannot be played gives a log line through report_once() and an empty Voice rather than an
 * error.
 */
#include "platform/audio/audio.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/data/resources.hpp"

namespace engine {

int mixer_level(float volume, bool muted) {
  // Written as a negation so that NaN also gives 0.
  if (muted || !(volume > 0)) return 0;
  // With SDL_mixer's maximum of 128, 0.5 gives 64, 3.0 is capped to 128 and 0.003 rounds down to
  // 0.
  return static_cast<int>(std::lround(std::min(volume, 1.0f) * AudioDevice::kMaxVolume));
}

Audio::~Audio() {
  // `this` is the owner tag play() hands to start(), so other worlds' sounds go on.
  AudioDevice::get().stop_all(this);
}

void Audio::set_enabled(bool enabled) {
  AudioDevice::get().set_enabled(enabled);
}
bool Audio::enabled() {
  return AudioDevice::get().enabled();
}
void Audio::close_device() {
  AudioDevice::get().close();
}

void Audio::report_once(const std::string& key, const std::string& line) {
  if (reported_.insert(key).second) world_.log().write(line);
}

bool Audio::audible() {
  AudioDevice& device = AudioDevice::get();
  if (device.open()) return true;
  if (device.state() == AudioDevice::State::Failed) {
    const std::string line = "audio: no audio device (" + device.error() + "); playing silently";
    // The device is the process's: the terminal hears of it once, each world's debug log once.
    static bool told_the_terminal = false;
    if (!told_the_terminal) std::cerr << "zorbelin: " << line << '\n';
    told_the_terminal = true;
    report_once("device", line);
  }
  return false;
}

AudioClipRef Audio::clip(std::string_view name) {
  std::string n(name);
  if (!is_sound_name(name)) {
    report_once("clip:" + n, "audio: '" + n + "' is not a sound file name; playing silently");
    // With found() false, play() keeps off the device yet still records the name.
    return std::make_shared<const AudioClip>(n, std::filesystem::path(), false);
  }
  std::filesystem::path file = Resources::get().root() / "sounds" / n;
#ifdef ZB_GENERATED_SOUNDS_DIR
  // Sounds the build synthesised; one of the same name in data/sounds/ replaces it.
  std::error_code ec;
  if (auto generated = std::filesystem::path(ZB_GENERATED_SOUNDS_DIR) / n;
      !std::filesystem::is_regular_file(file, ec) && std::filesystem::is_regular_file(generated, ec))
    file = generated;
#endif
  AudioClipRef c = AudioDevice::get().clip(file, n);
  if (!c->found()) report_once("clip:" + n, "audio: missing sound " + c->shown() + "; playing silently");
  return c;
}

void Audio::preload(const AudioClipRef& clip) {
  if (!clip || !clip->found() || !audible()) return;
  std::string error;
  if (!AudioDevice::get().decode(*clip, error))
    report_once("clip:" + clip->name(),
                "audio: cannot read " + clip->shown() + " (" + error + "); playing silently");
}

Voice Audio::play(const AudioClipRef& clip, const PlayOptions& options) {
  if (!clip) return {};
  int level = mixer_level(options.volume, options.muted);
  Voice voice;
  if (clip->found() && audible()) {
    std::string error;
    voice = AudioDevice::get().start(*clip, options.loop, level, this, error);
    // No voice and no error means the file is not to blame, for instance when every channel is
    // busy.
    if (!voice && !error.empty())
      report_once("clip:" + clip->name(),
                  "audio: cannot read " + clip->shown() + " (" + error + "); playing silently");
  }
  // A muted sound can hold a channel, so a voice alone does not count as heard.
  record({world_.clock().scene_time(), clip->name(), options.one_shot, options.loop, voice && level > 0});
  return voice;
}

void Audio::stop(Voice voice) {
  AudioDevice::get().stop(voice);
}
bool Audio::playing(Voice voice) const {
  return AudioDevice::get().playing(voice);
}
void Audio::set_volume(Voice voice, float volume, bool muted) {
  AudioDevice::get().set_volume(voice, mixer_level(volume, muted));
}

void Audio::record(PlayedSound sound) {
  // Counted apart from the list, because trimming drops the oldest half: at 10000 entries 5000 go
  // and the new one becomes the 5001st.
  ++play_count_;
  // A long windowed session must not grow without end; reports come from short headless runs.
  if (played_.size() >= kMaxRecorded) played_.erase(played_.begin(), played_.begin() + kMaxRecorded / 2);
  played_.push_back(std::move(sound));
}

}  // namespace engine
