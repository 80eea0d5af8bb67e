/*
 * Checks the single music track: who owns it, how loud it is and when it ends. Music::play()
 * returns a ticket, and a later play() takes the track over, so older tickets stop counting as
 * playing and can no longer stop it. A streamed AudioSource goes through the same track instead of
 * an effect channel, and loses it in the same way. Results are read from both Music and SDL_mixer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_test_support.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/music.hpp"
#include "platform/data/tree_builder.hpp"

using namespace engine;
using namespace audio_test;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class AudioMusicTest : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    write_tone_wav(sound("theme.wav"), kLongSeconds, 220);
  }
  Music& music() { return Music::of(world()); }
  // An argument of -1 asks for the level without changing it.
  static int music_level() { return Mix_VolumeMusic(-1); }

  // Built from JSON rather than by hand, so the stream and loop values pass through the data
  // loader. playOnAwake is left out, and the tests rely on the source playing as soon as it is
  // built.
  AudioSource& streamed(const std::string& name, const std::string& clip) {
    nlohmann::json tree = {
        {"name", name},
        {"components", {{{"type", "AudioSource"}, {"clip", clip}, {"loop", true}, {"stream", true}}}}};
    TemplateData data{"test", "templates/test.json", tree};
    return *TreeBuilder(world()).build(data, nullptr).get_component<AudioSource>();
  }
};

TEST_F(AudioMusicTest, OneTrackStreamsAtATime) {
  std::uint64_t tone = music().play(audio().clip("tone.wav"));
  EXPECT_TRUE(music().playing(tone));
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_TRUE(sounding_channels().empty()) << "music does not take an effect channel";

  std::uint64_t theme = music().play(audio().clip("theme.wav"));
  EXPECT_FALSE(music().playing(tone));
  EXPECT_TRUE(music().playing(theme));
  // The ticket is for the replaced track, so this must leave the theme playing; stop() without a
  // ticket, further down, ends whatever plays.
  music().stop(tone);
  EXPECT_TRUE(music().playing(theme)) << "an old ticket stops nothing";
  EXPECT_EQ(music().track()->name(), "theme.wav");

  music().stop();
  EXPECT_FALSE(music().playing(theme));
  EXPECT_FALSE(Mix_PlayingMusic());
  ASSERT_EQ(music().played().size(), 2u);
  EXPECT_TRUE(music().played()[1].heard);
}

TEST_F(AudioMusicTest, ATrackThatDoesNotLoopEnds) {
  write_tone_wav(sound("sting.wav"), kShortSeconds);
  std::uint64_t sting = music().play(audio().clip("sting.wav"), false);
  ASSERT_TRUE(wait_until([&] { return !music().playing(sting); }));
  EXPECT_FALSE(Mix_PlayingMusic());

  std::uint64_t looping = music().play(audio().clip("sting.wav"), true);
  // Four times the clip's length: a track that played just once would have ended by now.
  SDL_Delay(static_cast<Uint32>(kShortSeconds * 1000 * 4));  // a few rounds of the loop
  EXPECT_TRUE(music().playing(looping));
}

TEST_F(AudioMusicTest, VolumeAndMuteApplyToThePlayingTrack) {
  struct Case {
    float volume;
    bool muted;
    int level;
  };
  // The level is the volume times 128, so 0.5 gives 64. A volume of 2.0 is held at 128, and mute
  // gives 0 whatever the volume.
  const Case cases[] = {
      {1.0f, false, 128}, {0.5f, false, 64}, {0.5f, true, 0}, {0.0f, false, 0}, {2.0f, false, 128}};
  music().play(audio().clip("theme.wav"));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " muted " << c.muted);
    music().set_volume(c.volume);
    music().set_muted(c.muted);
    EXPECT_EQ(music_level(), c.level);
    EXPECT_TRUE(music().playing()) << "muted music goes on playing";
  }
  // Set while nothing plays, they hold for the next track.
  music().stop();
  music().set_volume(0.25f);
  music().set_muted(false);
  music().play(audio().clip("theme.wav"));
  // 0.25 of 128 is 32, so the volume set during the silence was kept.
  EXPECT_EQ(music_level(), 32);
}

TEST_F(AudioMusicTest, AStreamedSourcePlaysThroughTheMusicTrack) {
  AudioSource& menu = streamed("menu", "tone.wav");
  EXPECT_TRUE(menu.is_playing());
  // A streamed source holds no effect voice, so its state has to come from the music track.
  EXPECT_FALSE(menu.voice());
  EXPECT_EQ(music().track(), menu.clip);
  EXPECT_TRUE(sounding_channels().empty());

  menu.set_mute(true);
  EXPECT_EQ(music_level(), 0);
  // Assigned directly, unlike set_mute() above, so the mixer follows after the next frame: 0.5 of
  // 128 is 64.
  menu.mute = false;
  menu.volume = 0.5f;
  world().run_frame(kFrame);
  EXPECT_EQ(music_level(), 64);

  // A second streamed source takes the track over; the first one no longer owns it.
  AudioSource& level = streamed("level", "theme.wav");
  EXPECT_TRUE(level.is_playing());
  EXPECT_FALSE(menu.is_playing());
  menu.set_mute(true);
  EXPECT_EQ(music_level(), MIX_MAX_VOLUME) << "muting a source that lost the track changes nothing";
  menu.stop();
  EXPECT_TRUE(level.is_playing()) << "nor does stopping it";

  // Hiding the source that owns the track stops the music itself.
  level.game_object().set_active(false);
  EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(AudioMusicTest, AMissingTrackIsSilentAndLoggedOnce) {
  // Building the source makes the first request and play() the second, which gives two records but
  // a single log line.
  AudioSource& s = streamed("menu", "music/none.ogg");
  s.play();
  EXPECT_EQ(log(), std::vector<std::string>{"audio: missing sound " + sound("music/none.ogg").string() +
                                            "; playing silently"});
  EXPECT_TRUE(s.is_playing()) << "a silent loop counts as playing";
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_EQ(music().played().size(), 2u);
}

}  // namespace
