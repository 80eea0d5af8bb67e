// What the audio tests share: a private data folder with generated sine-tone WAV files, the real
// SDL_mixer path on SDL's dummy driver (it consumes sound in real time, like a sound card), and a world.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/data/resources.hpp"
#include "platform/object/world.hpp"

namespace audio_test {

namespace fs = std::filesystem;

// Long enough to outlast any test, so that "still playing" never depends on timing.
constexpr double kLongSeconds = 10;
// Short enough to end within a test.
constexpr double kShortSeconds = 0.05;

// 16-bit mono PCM at the device's rate, so that loading needs no resampling and stays quick.
inline void write_tone_wav(const fs::path& path, double seconds, double hz = 440) {
  constexpr std::uint32_t kRate = 44100;
  auto frames = static_cast<std::uint32_t>(seconds * kRate);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(44 + 2 * std::size_t{frames});
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
  tag("RIFF");
  u32(36 + frames * 2);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(frames * 2);
  for (std::uint32_t i = 0; i < frames; ++i) {
    double s = std::sin(2 * std::numbers::pi * hz * i / kRate);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 12000))));
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Channels of the mixer that are sounding now.
inline std::vector<int> sounding_channels() {
  std::vector<int> out;
  for (int i = 0; i < Mix_AllocateChannels(-1); ++i)
    if (Mix_Playing(i)) out.push_back(i);
  return out;
}

inline int channel_level(int channel) {
  return Mix_Volume(channel, -1);
}

// Polls while the dummy driver mixes on its own thread. False if `done` never came within `limit_ms`,
// which is a failure of the code, not a timing check: the short sounds last 50 ms.
template <class Pred>
bool wait_until(Pred done, int limit_ms = 10000) {
  for (int waited = 0; waited < limit_ms; waited += 5) {
    if (done()) return true;
    SDL_Delay(5);
  }
  return done();
}

class AudioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Audio::set_enabled(true);
    std::string pattern = (fs::temp_directory_path() / "zorbelin-audio-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "sounds");
    old_root_ = engine::Resources::get().root();
    engine::Resources::get().set_root(dir_);
    write_tone_wav(sound("tone.wav"), kLongSeconds);
    world_ = std::make_unique<engine::World>();
  }

  void TearDown() override {
    // The world first: it halts what it started.
    world_.reset();
    engine::Resources::get().set_root(old_root_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path sound(const std::string& name) const { return dir_ / "sounds" / name; }
  engine::World& world() { return *world_; }
  engine::Audio& audio() { return engine::Audio::of(*world_); }
  const std::vector<std::string>& log() { return world_->log().lines(); }

  fs::path dir_;
  fs::path old_root_;
  std::unique_ptr<engine::World> world_;
};

}  // namespace audio_test
