/*
 * Checks AudioSource against the real mixer: its own clip, its one-shots, volume and mute, and
 * what happens when its object is hidden, copied or destroyed or the whole world goes. A source
 * has one voice for its own clip, which play() restarts and stop() ends, while each one-shot takes
 * a further channel and outlives that voice. Tests build sources by hand or from JSON, then
 * compare the recorded requests with the channels SDL_mixer reports. Fields assigned directly
 * reach playing sounds with the next frame, so some checks run one first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio_test_support.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/data/data_error.hpp"
#include "platform/data/prefab.hpp"
#include "platform/data/tree_builder.hpp"

using namespace engine;
using namespace audio_test;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class AudioSourceTest : public AudioFixture {
 protected:
  // A source that does not play by itself, with the long tone as its clip.
  AudioSource& source(const std::string& name = "speaker") {
    GameObject& o = world().create(name);
    // playOnAwake must be false before end_build(), or the source could start by itself and upset
    // the channel counts.
    world().begin_build();
    auto& s = o.add_component<AudioSource>();
    s.playOnAwake = false;
    s.clip = audio().clip("tone.wav");
    world().end_build();
    return s;
  }

  // Takes the path a template file would, so defaults, clip lookup and data errors behave as they
  // do for loaded scenes.
  GameObject& build(const nlohmann::json& tree) {
    TemplateData data{"test", "templates/test.json", tree};
    return TreeBuilder(world()).build(data, nullptr);
  }
};

TEST_F(AudioSourceTest, PlayAndStopDriveARealMixerChannel) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    // The source from the first round stays in the world but is stopped, so the second round again
    // expects a single sounding channel.
    AudioSource& s = source();
    s.loop = loop;
    s.play();
    ASSERT_TRUE(s.voice());
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(sounding_channels(), std::vector<int>{s.voice().channel});
    EXPECT_EQ(channel_level(s.voice().channel), MIX_MAX_VOLUME);
    ASSERT_FALSE(audio().played().empty());
    const PlayedSound& rec = audio().played().back();
    EXPECT_EQ(rec.clip, "tone.wav");
    EXPECT_EQ(rec.loop, loop);
    EXPECT_FALSE(rec.one_shot);
    EXPECT_TRUE(rec.heard);

    // Kept before stop(), so that the mixer can be asked about this very channel afterwards.
    int channel = s.voice().channel;
    s.stop();
    EXPECT_FALSE(s.is_playing());
    EXPECT_FALSE(Mix_Playing(channel));
    EXPECT_TRUE(log().empty());
  }
}

TEST_F(AudioSourceTest, AShortClipEndsUnlessItLoops) {
  write_tone_wav(sound("blip.wav"), kShortSeconds);
  AudioSource& once = source("once");
  AudioSource& looping = source("looping");
  once.clip = looping.clip = audio().clip("blip.wav");
  looping.loop = true;
  once.play();
  looping.play();
  // Noted while the clip plays, because the source may no longer hold a voice once it has ended.
  int once_channel = once.voice().channel;

  ASSERT_TRUE(wait_until([&] { return !once.is_playing(); }));
  EXPECT_FALSE(Mix_Playing(once_channel));
  EXPECT_TRUE(looping.is_playing());
  EXPECT_EQ(sounding_channels(), std::vector<int>{looping.voice().channel});
}

TEST_F(AudioSourceTest, PlayAgainRestartsInsteadOfLayering) {
  AudioSource& s = source();
  s.loop = true;
  s.play();
  Voice first = s.voice();
  s.play();
  // The serial tells the two plays apart, since the second may land on the same channel number.
  EXPECT_NE(s.voice().serial, first.serial);
  EXPECT_EQ(sounding_channels().size(), 1u);
  EXPECT_FALSE(audio().playing(first));
  EXPECT_TRUE(s.is_playing());
}

TEST_F(AudioSourceTest, OneShotsOverlapOnTheirOwnChannels) {
  AudioSource& s = source();
  s.loop = true;
  s.play();
  AudioClipRef boom = audio().clip("tone.wav");
  // More than the mixer starts with: a chain of crates going off together.
  constexpr int kBurst = 40;
  for (int i = 0; i < kBurst; ++i) s.play_one_shot(boom);

  EXPECT_EQ(sounding_channels().size(), static_cast<std::size_t>(kBurst + 1));
  EXPECT_GE(AudioDevice::get().channel_count(), kBurst + 1);
  EXPECT_TRUE(s.is_playing());
  auto& played = audio().played();
  EXPECT_EQ(std::count_if(played.begin(), played.end(), [](auto& p) { return p.one_shot && p.heard; }),
            kBurst);

  // Stopping the source's own clip leaves the one-shots ringing.
  s.stop();
  EXPECT_EQ(sounding_channels().size(), static_cast<std::size_t>(kBurst));
}

TEST_F(AudioSourceTest, OneShotsPastTheChannelCeilingAreDroppedQuietly) {
  AudioSource& s = source();
  // Twenty more than the ceiling. All of them are recorded, but the last finds no channel and is
  // marked as not heard, without a log line.
  constexpr int kTooMany = AudioDevice::kMaxChannels + 20;
  for (int i = 0; i < kTooMany; ++i) s.play_one_shot(s.clip);

  EXPECT_EQ(sounding_channels().size(), static_cast<std::size_t>(AudioDevice::kMaxChannels));
  EXPECT_EQ(audio().play_count(), static_cast<std::size_t>(kTooMany));
  EXPECT_FALSE(audio().played().back().heard);
  EXPECT_TRUE(log().empty());
}

TEST_F(AudioSourceTest, VolumeAndMuteSetTheChannelLevel) {
  struct Case {
    float volume, scale;
    bool mute;
    int own_level, one_shot_level;
  };
  // The own level is the volume times 128, held between 0 and 128, and the one-shot level also
  // takes the scale. Volume 0.5 with scale 0.5 gives 64 for the clip and 0.5 * 0.5 * 128 = 32 for
  // the one-shot; 3.0 ends at 128 and -1.0 at 0.
  const Case cases[] = {
      {1.0f, 1.0f, false, 128, 128}, {0.5f, 1.0f, false, 64, 64},   {0.5f, 0.5f, false, 64, 32},
      {1.0f, 0.25f, true, 0, 0},     {3.0f, 1.0f, false, 128, 128}, {-1.0f, 1.0f, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " scale " << c.scale << " mute " << c.mute);
    AudioSource& s = source();
    s.loop = true;
    s.volume = c.volume;
    s.mute = c.mute;
    s.play();
    s.play_one_shot(s.clip, c.scale);
    std::vector<int> channels = sounding_channels();
    ASSERT_EQ(channels.size(), 2u);
    // Exactly two channels sound, so the one that is not the source's own must be the one-shot.
    int one_shot = channels[0] == s.voice().channel ? channels[1] : channels[0];
    EXPECT_EQ(channel_level(s.voice().channel), c.own_level);
    EXPECT_EQ(channel_level(one_shot), c.one_shot_level);
    // A one-shot at level 0 still takes a channel but is recorded as not heard.
    EXPECT_EQ(audio().played().back().heard, c.one_shot_level > 0);
    // Clears the way for the next case. The frame lets the destruction take effect, and the halt
    // ends the one-shot, which outlives its source; a leftover would break the count of two.
    destroy(s.game_object());
    world().run_frame(kFrame);
    Mix_HaltChannel(-1);
  }
}

TEST_F(AudioSourceTest, MuteReachesWhatIsAlreadyPlaying) {
  AudioSource& s = source();
  s.loop = true;
  s.volume = 0.5f;
  s.play();
  s.play_one_shot(s.clip);
  std::vector<int> before = sounding_channels();
  ASSERT_EQ(before.size(), 2u);

  // Must reach the one-shot as well as the own clip, at once and without a frame in between.
  s.set_mute(true);
  for (int ch : before) EXPECT_EQ(channel_level(ch), 0);
  s.play_one_shot(s.clip);
  EXPECT_FALSE(audio().played().back().heard);
  EXPECT_EQ(sounding_channels().size(), 3u);  // muted sounds keep playing, unheard

  s.set_mute(false);
  // Includes the one-shot started while muted: all three channels come back at 0.5 * 128 = 64.
  for (int ch : sounding_channels()) EXPECT_EQ(channel_level(ch), 64);

  // A field assigned directly (as game code may) takes effect with the next frame.
  world().run_frame(kFrame);
  s.volume = 0.25f;
  // Still the old level, because no frame has run since the assignment; after the next one it is
  // 0.25 * 128 = 32.
  EXPECT_EQ(channel_level(s.voice().channel), 64);
  world().run_frame(kFrame);
  for (int ch : sounding_channels()) EXPECT_EQ(channel_level(ch), 32);
}

TEST_F(AudioSourceTest, HidingOrDestroyingStopsTheSourcesOwnClip) {
  for (bool destroy_it : {false, true}) {
    SCOPED_TRACE(destroy_it ? "destroyed" : "hidden");
    AudioSource& s = source();
    s.loop = true;
    s.play();
    s.play_one_shot(s.clip);
    // Read first, because in the destroyed round the source is gone after the frame and s must not
    // be used again.
    int own = s.voice().channel;
    GameObject& o = s.game_object();
    if (destroy_it)
      destroy(o);
    else
      o.set_active(false);
    world().run_frame(kFrame);
    EXPECT_FALSE(Mix_Playing(own));
    EXPECT_EQ(sounding_channels().size(), 1u) << "the one-shot rings out";
    // Just the hidden source still exists here, so it can be asked to play and must refuse. It is
    // destroyed afterwards so that both rounds end with an empty world.
    if (!destroy_it) {
      EXPECT_FALSE(s.is_playing());
      s.play_one_shot(s.clip);
      EXPECT_EQ(sounding_channels().size(), 1u) << "a hidden source plays nothing";
      destroy(o);
      world().run_frame(kFrame);
    }
    // Ends the one-shot that is still ringing, so the next round starts from silent channels.
    Mix_HaltChannel(-1);
  }
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsOnCreationAndOnEveryShow) {
  // playOnAwake is not given, so this also shows that it is on by default.
  GameObject& o = build(
      {{"name", "speaker"},
       {"components", {{{"type", "AudioSource"}, {"clip", "tone.wav"}, {"loop", true}, {"volume", 0.5}}}}});
  auto* s = o.get_component<AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->is_playing());
  // The volume from the data applies from the very first play: 0.5 * 128 = 64.
  EXPECT_EQ(channel_level(s->voice().channel), 64);

  o.set_active(false);
  EXPECT_FALSE(s->is_playing());
  o.set_active(true);
  EXPECT_TRUE(s->is_playing());

  // A copy carries the clip and plays on its own channel.
  GameObject& copy = instantiate(o, Vec3{}, Quat{});
  auto* t = copy.get_component<AudioSource>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->clip, s->clip);
  EXPECT_TRUE(t->is_playing());
  EXPECT_EQ(sounding_channels().size(), 2u);

  GameObject& quiet =
      build({{"name", "quiet"},
             {"components", {{{"type", "AudioSource"}, {"clip", "tone.wav"}, {"playOnAwake", false}}}}});
  // The two channels counted below are the original and its copy, so the quiet source has taken
  // none.
  EXPECT_FALSE(quiet.get_component<AudioSource>()->is_playing());
  EXPECT_EQ(sounding_channels().size(), 2u);
}

TEST_F(AudioSourceTest, AMissingSoundFileLoadsTheSceneAndLogsOnce) {
  // Two sources name the same missing file, which must still give a single log line.
  nlohmann::json tree = {
      {"name", "level"},
      {"children",
       {{{"name", "a"}, {"components", {{{"type", "AudioSource"}, {"clip", "nope.wav"}}}}},
        {{"name", "b"}, {"components", {{{"type", "AudioSource"}, {"clip", "nope.wav"}, {"loop", true}}}}}}}};
  GameObject& level = build(tree);
  EXPECT_EQ(log(), std::vector<std::string>{"audio: missing sound " + sound("nope.wav").string() +
                                            "; playing silently"});
  auto* a = level.find("a")->get_component<AudioSource>();
  auto* b = level.find("b")->get_component<AudioSource>();
  // A missing file still gives a clip object that keeps its name; what is absent is the sound
  // behind it.
  ASSERT_TRUE(a->clip);
  EXPECT_EQ(a->clip->name(), "nope.wav");
  // Without a loop, a silent sound does not count as playing; b differs from a just by its loop
  // flag.
  EXPECT_FALSE(a->is_playing());
  EXPECT_TRUE(b->is_playing()) << "a silent loop still counts as playing";
  a->play_one_shot(a->clip);
  EXPECT_TRUE(sounding_channels().empty());
  // Two requests come from the sources starting by themselves and the third from the one-shot.
  EXPECT_EQ(audio().play_count(), 3u);
  EXPECT_EQ(log().size(), 1u);
}

TEST_F(AudioSourceTest, BadClipValuesAreDataErrors) {
  struct Case {
    nlohmann::json value;
    std::string message;
  };
  // A path that climbs out of the sounds folder, an absolute path and a value that is not text:
  // each must be refused while the tree is built.
  const Case cases[] = {
      {"../tone.wav", "'../tone.wav' is not a file name under data/sounds/"},
      {"/etc/passwd", "'/etc/passwd' is not a file name under data/sounds/"},
      {5, "expected a sound file name or null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    nlohmann::json tree = {{"name", "x"}, {"components", {{{"type", "AudioSource"}, {"clip", c.value}}}}};
    try {
      build(tree);
      ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
      // The path points at the clip value of the first component, so an author can find the
      // mistake in the data.
      EXPECT_EQ(e.json_path(), "/components/0/clip");
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The frame lets pending destruction finish before the roots are counted.
  world().run_frame(kFrame);
  EXPECT_TRUE(world().roots().empty()) << "nothing of a broken tree stays";
}

TEST_F(AudioSourceTest, AWorldGoingAwayHaltsItsSounds) {
  AudioSource& s = source();
  s.loop = true;
  s.play();
  s.play_one_shot(s.clip);
  ASSERT_EQ(sounding_channels().size(), 2u);
  // Destroys the world along with the source, so s must not be used after this. Even the one-shot,
  // which outlives a destroyed source, has to stop here.
  world_.reset();
  EXPECT_TRUE(sounding_channels().empty());
}

}  // namespace
