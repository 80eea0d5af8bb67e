/*
 * Runs the process-wide SDL_mixer session through its closed, open, failed and disabled states.
 * Starting a sound does not open the device, so open has to succeed first. A start decodes the
 * clip if needed, takes a channel and stamps it with a fresh serial, which later calls must match
 * to have an effect. Channels and music draw serials from one counter that close leaves alone, so
 * a handle from an earlier session matches nothing in the next.
 */
#include "platform/audio/audio_device.hpp"

#include <algorithm>
#include <system_error>

namespace engine {

namespace {
int clamp_volume(int volume) {
  return std::clamp(volume, 0, AudioDevice::kMaxVolume);
}
}  // namespace

AudioDevice& AudioDevice::get() {
  static AudioDevice device;
  return device;
}

AudioDevice::~AudioDevice() {
  close();
}

void AudioDevice::set_enabled(bool enabled) {
  if (!enabled) {
    // Closing first matters because close turns Open into Closed, and the Disabled state has to be
    // the one that remains.
    close();
    state_ = State::Disabled;
    return;
  }
  // An open device is left as it is, so switching on twice does not cut off sounds.
  if (state_ == State::Disabled || state_ == State::Failed) {
    state_ = State::Closed;
    error_.clear();
  }
}

bool AudioDevice::open() {
  if (state_ == State::Open) return true;
  // Both Failed and Disabled end here; set_enabled(true) is the way back to Closed.
  if (state_ != State::Closed) return false;
  session_ = MixerSession::open(kInitialChannels, error_);
  if (!session_) {
    state_ = State::Failed;
    return false;
  }
  channels_.assign(kInitialChannels, Channel{});
  state_ = State::Open;
  return true;
}

void AudioDevice::close() {
  if (session_) {
    // Playback stops before any sample data is freed, because the mixer thread may still be
    // reading it. The session goes last, since chunks and music have to be freed while the mixer
    // is open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    music_.reset();
    music_file_.clear();
    music_serial_ = 0;
    music_owner_ = nullptr;
    // Decoded in this session's output format; the next session decodes them again.
    for (auto& [file, decoded] : clips_) {
      // Only the decoded data goes. The map entries and their clip objects stay, so references
      // held by game objects remain usable after a reopen.
      decoded.chunk.reset();
      decoded.failed = false;
      decoded.error.clear();
    }
    channels_.clear();
    session_.reset();
  }
  if (state_ == State::Open) state_ = State::Closed;
}

AudioClipRef AudioDevice::clip(const std::filesystem::path& file, const std::string& name) {
  if (auto it = clips_.find(file); it != clips_.end()) return it->second.clip;
  std::error_code ec;
  bool found = std::filesystem::is_regular_file(file, ec);
  auto clip = std::make_shared<const AudioClip>(name, file, found);
  // Missing files stay uncached so that a file added later (the sound generator) is found.
  if (found) clips_[file].clip = clip;
  return clip;
}

bool AudioDevice::decode(const AudioClip& clip, std::string& error) {
  if (state_ != State::Open) return false;
  auto it = clips_.find(clip.file());
  if (it == clips_.end()) {
    error = "file not found";
    return false;
  }
  Decoded& d = it->second;
  if (d.chunk) return true;
  // A failed load is remembered until close, so a broken file played many times is read once and
  // gives the same error each time.
  if (!d.failed) {
    d.chunk.reset(Mix_LoadWAV(clip.file().c_str()));
    if (d.chunk) return true;
    d.failed = true;
    d.error = Mix_GetError();
  }
  error = d.error;
  return false;
}

int AudioDevice::free_channel() {
  // A channel seen free stays free until we start something on it: only the mixer thread ends sounds.
  for (int i = 0; i < channel_count(); ++i)
    if (!Mix_Playing(i)) return i;
  // All channels are busy, so their number doubles: 32, 64, 128, then 256, after which -1 drops
  // the sound. The old count is also the index of the first new channel.
  int old = channel_count();
  if (old >= kMaxChannels) return -1;
  int grown = std::min(old * 2, kMaxChannels);
  Mix_AllocateChannels(grown);
  channels_.resize(grown);
  return old;
}

Voice AudioDevice::start(const AudioClip& clip, bool loop, int volume, const void* owner,
                         std::string& error) {
  if (!decode(clip, error)) return {};
  int channel = free_channel();
  if (channel < 0) return {};
  // Set before playback because a channel keeps the volume of its previous sound, which would
  // otherwise be heard at the start of this one.
  Mix_Volume(channel, clamp_volume(volume));
  if (Mix_PlayChannel(channel, clips_.at(clip.file()).chunk.get(), loop ? -1 : 0) < 0) {
    error = Mix_GetError();
    return {};
  }
  // The new serial cuts off any Voice still held for the sound that used this channel before.
  channels_[channel] = Channel{++next_serial_, owner};
  return Voice{channel, next_serial_};
}

bool AudioDevice::current(Voice v) const {
  // The state and range checks come first because close empties `channels_`, and an old Voice
  // would then index past its end.
  return state_ == State::Open && v.channel >= 0 && v.channel < channel_count() &&
         channels_[v.channel].serial == v.serial;
}

void AudioDevice::stop(Voice v) {
  if (!current(v)) return;
  Mix_HaltChannel(v.channel);
  channels_[v.channel].owner = nullptr;
}

bool AudioDevice::playing(Voice v) const {
  return current(v) && Mix_Playing(v.channel);
}

void AudioDevice::set_volume(Voice v, int volume) {
  if (current(v)) Mix_Volume(v.channel, clamp_volume(volume));
}

void AudioDevice::stop_all(const void* owner) {
  for (int i = 0; i < channel_count(); ++i) {
    // A finished sound keeps its owner until the channel is reused, so this may halt an idle
    // channel, which does nothing.
    if (channels_[i].owner != owner) continue;
    Mix_HaltChannel(i);
    channels_[i].owner = nullptr;
  }
  stop_music_of(owner);
}

std::uint64_t AudioDevice::start_music(const AudioClip& track, bool loop, int volume, const void* owner,
                                       std::string& error) {
  if (state_ != State::Open) return 0;
  // The old track stops before the new one is loaded, so a failed load leaves silence and not the
  // earlier music.
  Mix_HaltMusic();
  music_serial_ = 0;
  music_owner_ = nullptr;
  // The same file is not loaded again; it just restarts from the loaded track.
  if (!music_ || music_file_ != track.file()) {
    music_.reset();
    music_file_.clear();
    music_.reset(Mix_LoadMUS(track.file().c_str()));
    if (!music_) {
      error = Mix_GetError();
      return 0;
    }
    music_file_ = track.file();
  }
  Mix_VolumeMusic(clamp_volume(volume));
  // Mix_PlayMusic counts plays, so 1 means once, whereas Mix_PlayChannel above counts repeats and
  // uses 0 for that.
  if (Mix_PlayMusic(music_.get(), loop ? -1 : 1) != 0) {
    error = Mix_GetError();
    return 0;
  }
  music_serial_ = ++next_serial_;
  music_owner_ = owner;
  return music_serial_;
}

void AudioDevice::stop_music(std::uint64_t serial) {
  // Serial 0 means no music, so it is refused before it could match an empty slot.
  if (serial == 0 || serial != music_serial_) return;
  Mix_HaltMusic();
  music_serial_ = 0;
  music_owner_ = nullptr;
}

bool AudioDevice::music_playing(std::uint64_t serial) const {
  return state_ == State::Open && serial != 0 && serial == music_serial_ && Mix_PlayingMusic();
}

void AudioDevice::set_music_volume(std::uint64_t serial, int volume) {
  if (state_ == State::Open && serial != 0 && serial == music_serial_) Mix_VolumeMusic(clamp_volume(volume));
}

void AudioDevice::stop_music_of(const void* owner) {
  // Passing on the current serial gets through the check in stop_music, and another owner's track
  // plays on.
  if (music_serial_ != 0 && music_owner_ == owner) stop_music(music_serial_);
}

}  // namespace engine
