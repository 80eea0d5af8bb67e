/*
 * Checks how sound behaves as the audio device is switched off, fails to open, closes and opens
 * again. The tests send requests through the world's audio, an AudioSource and Music, then compare
 * three views: the recorded requests, the log lines and what SDL_mixer itself reports. The device
 * is shared by the whole process while the records and the log belong to a world, so the fixture
 * restores the driver and the enabled state after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "audio_test_support.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/music.hpp"

using namespace engine;
using namespace audio_test;

namespace {

class AudioDeviceTest : public AudioFixture {
 protected:
  void TearDown() override {
    AudioFixture::TearDown();
    // Leave the process as every other test expects it: enabled, on the dummy driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Comes after the driver variable is set back, so an open that follows finds the dummy driver.
    Audio::set_enabled(true);
  }

  // Plays a loop, a one-shot and music: everything that could open the device.
  AudioSource& play_everything() {
    GameObject& o = world().create("speaker");
    // The fields are filled in before end_build(), so playOnAwake is already false when the build
    // ends and the explicit play() below is the first request.
    world().begin_build();
    auto& s = o.add_component<AudioSource>();
    s.playOnAwake = false;
    s.clip = audio().clip("tone.wav");
    s.loop = true;
    world().end_build();
    s.play();
    s.play_one_shot(s.clip);
    Music::of(world()).play(s.clip, true);
    return s;
  }

  // Either sign counts as open, so a false result shows that both the SDL audio subsystem and the
  // mixer are down. Mix_QuerySpec() returns 0 when the mixer is not open.
  static bool device_open() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    return SDL_WasInit(SDL_INIT_AUDIO) != 0 || Mix_QuerySpec(&rate, &format, &channels) != 0;
  }
};

TEST_F(AudioDeviceTest, SwitchedOffNothingOpensButEveryRequestIsRecorded) {
  // Opened first, so that switching off must also close it.
  audio().play(audio().clip("tone.wav"), {});
  ASSERT_TRUE(device_open());
  Audio::set_enabled(false);
  EXPECT_FALSE(device_open());

  // The same requests as with a device; just their heard flag should differ.
  AudioSource& s = play_everything();
  EXPECT_FALSE(device_open());
  EXPECT_FALSE(Audio::enabled());
  EXPECT_TRUE(s.is_playing()) << "a silent loop counts as playing";
  EXPECT_TRUE(Music::of(world()).playing());
  s.stop();
  EXPECT_FALSE(s.is_playing());

  // Entry 0 is the sound played before switching off, 1 the loop and 2 the one-shot. Music keeps
  // its own list, so it is not among the three.
  const auto& played = audio().played();
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[1].clip, "tone.wav");
  EXPECT_FALSE(played[1].one_shot);
  EXPECT_TRUE(played[2].one_shot);
  EXPECT_TRUE(played[0].heard) << "played before switching off";
  EXPECT_FALSE(played[1].heard);
  EXPECT_FALSE(played[2].heard);
  ASSERT_EQ(Music::of(world()).played().size(), 1u);
  EXPECT_FALSE(Music::of(world()).played()[0].heard);
  EXPECT_TRUE(log().empty()) << "switched off on purpose is not a problem";
}

TEST_F(AudioDeviceTest, NoDeviceGivesOneLineAndSilence) {
  // Switched off while the driver name changes, so the device opened by the next sound has to use
  // the new name.
  Audio::set_enabled(false);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Audio::set_enabled(true);

  AudioSource& s = play_everything();
  s.play();
  s.play_one_shot(s.clip);
  ASSERT_EQ(log().size(), 1u);
  const std::string& line = log()[0];
  EXPECT_EQ(line.rfind("audio: no audio device (", 0), 0u) << line;
  EXPECT_NE(line.find("no-such-driver"), std::string::npos) << line;
  EXPECT_TRUE(line.ends_with("); playing silently")) << line;
  EXPECT_FALSE(device_open());
  EXPECT_TRUE(s.is_playing());
  // Two requests come from play_everything() and two from the calls after it; the music is not
  // counted here.
  EXPECT_EQ(audio().play_count(), 4u);

  // Each world says it once; the failure is not retried on every sound.
  World other;
  Audio::of(other).play(audio().clip("tone.wav"), {});
  Audio::of(other).play(audio().clip("tone.wav"), {});
  EXPECT_EQ(other.log().lines().size(), 1u);
  // The failed state sits in the one shared device, while the line about it is logged per world.
  EXPECT_EQ(AudioDevice::get().state(), AudioDevice::State::Failed);
}

TEST_F(AudioDeviceTest, ClosingFreesDecodedSoundsAndTheNextSoundReopens) {
  AudioClipRef tone = audio().clip("tone.wav");
  Voice before = audio().play(tone, {.loop = true});
  ASSERT_TRUE(before);
  Audio::close_device();
  EXPECT_FALSE(device_open());
  // A voice from before the closing must not count as playing, even though its loop would never
  // have ended by itself.
  EXPECT_FALSE(audio().playing(before));

  Voice after = audio().play(tone, {.loop = true});
  ASSERT_TRUE(after);
  EXPECT_TRUE(audio().playing(after));
  EXPECT_EQ(sounding_channels(), std::vector<int>{after.channel});
  EXPECT_TRUE(log().empty());
}

TEST_F(AudioDeviceTest, AStaleVoiceNeverTouchesTheSoundThatReusedItsChannel) {
  AudioClipRef tone = audio().clip("tone.wav");
  Voice old = audio().play(tone, {.volume = 0.5f});
  audio().stop(old);
  Voice fresh = audio().play(tone, {});
  // The test needs the channel to be reused; with different channels the checks below would prove
  // nothing.
  ASSERT_EQ(fresh.channel, old.channel) << "the freed channel is the first free one";

  audio().stop(old);
  // Both calls carry the old voice, whose channel number now belongs to the fresh sound. Full
  // level at the end shows that neither the stop nor the volume of 0 got through.
  audio().set_volume(old, 0, true);
  EXPECT_FALSE(audio().playing(old));
  EXPECT_TRUE(audio().playing(fresh));
  EXPECT_EQ(channel_level(fresh.channel), MIX_MAX_VOLUME);
}

TEST_F(AudioDeviceTest, MissingAndUnreadableFilesAreLoggedOncePerFile) {
  std::ofstream(sound("broken.wav"), std::ios::binary) << "RIFF but not really a wave file";
  AudioSource& s = play_everything();
  // Six one-shots and a preload touch the two bad files, yet the log must hold two lines, one for
  // each file.
  for (int i = 0; i < 3; ++i) {
    s.play_one_shot(audio().clip("missing.wav"));
    s.play_one_shot(audio().clip("broken.wav"));
  }
  audio().preload(audio().clip("broken.wav"));
  ASSERT_EQ(log().size(), 2u);
  // Named under the data folder in use.
  EXPECT_EQ(log()[0], "audio: missing sound " + sound("missing.wav").string() + "; playing silently");
  EXPECT_EQ(log()[1].rfind("audio: cannot read " + sound("broken.wav").string() + " (", 0), 0u) << log()[1];
  EXPECT_TRUE(log()[1].ends_with("); playing silently")) << log()[1];
  // The good sounds are unaffected: the loop, the first one-shot and the music.
  EXPECT_EQ(sounding_channels().size(), 2u);
  EXPECT_TRUE(Mix_PlayingMusic());

  // A missing file is looked for again, so a sound added later is found.
  write_tone_wav(sound("missing.wav"), kShortSeconds);
  // Asks for the clip again after the file was written; a remembered failure would make this
  // false.
  EXPECT_TRUE(audio().clip("missing.wav")->found());
  EXPECT_EQ(audio().clip("tone.wav"), audio().clip("tone.wav")) << "found clips are shared";
}

}  // namespace
