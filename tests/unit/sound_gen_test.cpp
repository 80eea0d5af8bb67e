// The sounds the build synthesises, checked as the game meets them: read back by SDL, played through
// the audio layer, usable as clips (level, length, clean ends, a loop without a click), the same bytes
// on every run, and with a little of the character of what each one names.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "audio_test_support.hpp"
#include "platform/audio/music.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kGenerated = ZB_GENERATED_SOUNDS_DIR;

// -1 dBFS, the ceiling no file goes past, and the rounding of one step.
const double kPeak = std::pow(10.0, -1.0 / 20);
constexpr double kStep = 1.0 / 32767;

double db(double amplitude) {
  return 20 * std::log10(std::max(amplitude, 1e-12));
}

struct Clip {
  const char* name;
  double min_seconds, max_seconds;
};

// Lengths the game can live with: clicks are over before the next tap, a shot before the next shot, a
// groan within a death, a blast rolls on but not for ever.
constexpr Clip kEffects[] = {
    {"button", 0.03, 0.2},         {"bullet", 0.2, 0.8},         {"bullet_wall", 0.3, 1.0},
    {"bullet_shield", 0.6, 2.0},   {"boom", 1.2, 3.0},           {"tnt", 1.5, 4.0},
    {"molotov", 0.8, 2.5},         {"electricity", 0.5, 2.0},    {"hetdan", 0.05, 0.3},
    {"nem_bom", 0.2, 0.8},         {"nem_molotov", 0.3, 1.0},    {"tesla", 0.4, 1.5},
    {"die_1", 0.6, 2.0},           {"die_2", 0.5, 1.6},          {"die_acid", 0.8, 2.5},
    {"glass_explosion", 0.5, 1.8}, {"level_complete", 1.2, 3.0}, {"acid", 0.6, 2.0},
};

// A WAV file as SDL reads it, one vector of -1..1 samples per channel.
struct Pcm {
  bool loaded = false;
  std::string error;
  SDL_AudioFormat format = 0;
  int rate = 0;
  std::vector<std::vector<double>> channels;

  const std::vector<double>& mono() const { return channels.front(); }
  double seconds() const { return static_cast<double>(mono().size()) / rate; }
  std::size_t at(double seconds) const {
    return std::min(mono().size(), static_cast<std::size_t>(std::max(0.0, seconds) * rate));
  }
};

Pcm load(const fs::path& file) {
  Pcm pcm;
  SDL_AudioSpec header;
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV(file.c_str(), &header, &data, &bytes)) {
    pcm.error = SDL_GetError();
    return pcm;
  }
  pcm.loaded = true;
  pcm.format = header.format;
  pcm.rate = header.freq;
  pcm.channels.assign(header.channels, {});
  if (header.format == AUDIO_S16LSB && header.channels > 0) {
    std::size_t frames = bytes / (2u * header.channels);
    for (std::size_t i = 0; i < frames; ++i)
      for (int c = 0; c < header.channels; ++c) {
        std::size_t k = 2 * (i * header.channels + static_cast<std::size_t>(c));
        auto v = static_cast<std::int16_t>(data[k] | (data[k + 1] << 8));
        pcm.channels[static_cast<std::size_t>(c)].push_back(v / 32767.0);
      }
  }
  SDL_FreeWAV(data);
  return pcm;
}

double peak(const std::vector<double>& x) {
  double p = 0;
  for (double s : x) p = std::max(p, std::abs(s));
  return p;
}

double energy(const std::vector<double>& x, std::size_t from, std::size_t to) {
  double e = 0;
  for (std::size_t i = from; i < std::min(to, x.size()); ++i) e += x[i] * x[i];
  return e;
}

double rms(const std::vector<double>& x, std::size_t from, std::size_t to) {
  to = std::min(to, x.size());
  return to > from ? std::sqrt(energy(x, from, to) / static_cast<double>(to - from)) : 0;
}

// How loud a short sound is heard: the RMS of its loudest 50 ms, in dBFS. The whole clip's RMS would
// count a shot's quiet tail against it; its peak would weigh a crack gone in a millisecond the same as
// a groan that holds.
double loudness_db(const Pcm& pcm) {
  const auto& x = pcm.mono();
  std::size_t window = std::min(x.size(), pcm.at(0.05));
  std::vector<double> sum{0};
  for (double s : x) sum.push_back(sum.back() + s * s);
  double loudest = 0;
  for (std::size_t i = 0; i + window <= x.size(); ++i) loudest = std::max(loudest, sum[i + window] - sum[i]);
  return window ? 10 * std::log10(std::max(loudest / static_cast<double>(window), 1e-24)) : -240;
}

void fft(std::vector<std::complex<double>>& a) {
  std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < len / 2; ++k) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// Power spectrum of a Hann-windowed stretch, zero-padded to `n` (a power of two).
std::vector<double> spectrum(const std::vector<double>& x, std::size_t from, std::size_t length,
                             std::size_t n) {
  std::vector<std::complex<double>> a(n);
  length = std::min({length, n, x.size() - std::min(from, x.size())});
  for (std::size_t i = 0; i < length; ++i)
    a[i] =
        x[from + i] *
        (0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length)));
  fft(a);
  std::vector<double> power(n / 2);
  for (std::size_t k = 0; k < n / 2; ++k) power[k] = std::norm(a[k]);
  return power;
}

// Share of the whole clip's energy between `lo` and `hi` hertz (averaged over 4096-sample frames).
double band_share(const Pcm& pcm, double lo, double hi) {
  constexpr std::size_t n = 4096;
  double in = 0, all = 0;
  for (std::size_t from = 0; from < pcm.mono().size(); from += n / 2) {
    auto p = spectrum(pcm.mono(), from, n, n);
    for (std::size_t k = 1; k < p.size(); ++k) {
      double hz = static_cast<double>(k) * pcm.rate / n;
      all += p[k];
      if (hz >= lo && hz < hi) in += p[k];
    }
  }
  return all > 0 ? in / all : 0;
}

// The strongest frequency between `lo` and `hi` in the stretch from `t0` to `t1` seconds.
double strongest_hz(const Pcm& pcm, double t0, double t1, double lo, double hi) {
  constexpr std::size_t n = 16384;
  auto p = spectrum(pcm.mono(), pcm.at(t0), pcm.at(t1) - pcm.at(t0), n);
  double best = 0, best_hz = 0;
  for (std::size_t k = 1; k < p.size(); ++k) {
    double hz = static_cast<double>(k) * pcm.rate / n;
    if (hz >= lo && hz < hi && p[k] > best) best = p[k], best_hz = hz;
  }
  return best_hz;
}

// Energy-weighted mean frequency of the whole clip.
double centroid_hz(const Pcm& pcm) {
  constexpr std::size_t n = 4096;
  double weighted = 0, all = 0;
  for (std::size_t from = 0; from < pcm.mono().size(); from += n / 2) {
    auto p = spectrum(pcm.mono(), from, n, n);
    for (std::size_t k = 1; k < p.size(); ++k) {
      weighted += p[k] * static_cast<double>(k) * pcm.rate / n;
      all += p[k];
    }
  }
  return weighted / all;
}

struct Voicing {
  double hz = 0;
  double contrast_db = 0;  // how far the harmonics stand above the gaps between them
};

// The pitch of a stretch by a harmonic sieve: the fundamental between `lo` and `hi` whose first ten
// harmonics stand highest above the gaps halfway between them. Formants change which harmonics are
// loud, not where they are; noise has no such comb.
Voicing voicing(const Pcm& pcm, double t0, double length, double lo, double hi) {
  constexpr std::size_t n = 8192;
  auto p = spectrum(pcm.mono(), pcm.at(t0), pcm.at(t0 + length) - pcm.at(t0), n);
  double bin_hz = static_cast<double>(pcm.rate) / n;
  auto level = [&](double hz) {
    auto b = static_cast<std::size_t>(std::lround(hz / bin_hz));
    double m = 0;
    for (std::size_t k = b - 1; k <= b + 1 && k < p.size(); ++k) m = std::max(m, p[k]);
    return 10 * std::log10(m + 1e-20);
  };
  Voicing best;
  for (double f0 = lo; f0 <= hi; f0 += 0.5) {
    double contrast = 0;
    for (int k = 1; k <= 10; ++k) contrast += (level(k * f0) - level((k + 0.5) * f0)) / 10;
    if (contrast > best.contrast_db) best = {f0, contrast};
  }
  return best;
}

// When the clip has had `share` of its energy.
double time_of_energy_share(const Pcm& pcm, double share) {
  const auto& x = pcm.mono();
  double total = energy(x, 0, x.size()), sum = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sum += x[i] * x[i];
    if (sum >= share * total) return static_cast<double>(i) / pcm.rate;
  }
  return pcm.seconds();
}

Pcm effect(const std::string& name) {
  return load(kGenerated / (name + ".wav"));
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(GeneratedSounds, EveryEffectIsAMonoClipUnclippedWithCleanEnds) {
  for (const Clip& c : kEffects) {
    SCOPED_TRACE(c.name);
    fs::path file = kGenerated / (std::string(c.name) + ".wav");
    ASSERT_TRUE(fs::is_regular_file(file));
    Pcm pcm = load(file);
    ASSERT_TRUE(pcm.loaded) << pcm.error;
    EXPECT_EQ(pcm.format, AUDIO_S16LSB);
    EXPECT_EQ(pcm.rate, 44100);
    ASSERT_EQ(pcm.channels.size(), 1u);
    const auto& x = pcm.mono();
    ASSERT_FALSE(x.empty());

    EXPECT_GE(pcm.seconds(), c.min_seconds);
    EXPECT_LE(pcm.seconds(), c.max_seconds);
    // Never clipped, and with real level in it; how loud each is beside the others is the mix's business.
    EXPECT_LE(peak(x), kPeak + kStep);
    EXPECT_GE(db(peak(x)), -12.0);
    EXPECT_GE(db(rms(x, 0, x.size())), -35.0) << "a clip that is mostly silence";
    double mean = 0;
    for (double s : x) mean += s;
    EXPECT_LT(std::abs(mean / static_cast<double>(x.size())), 0.002) << "DC offset";
    // A clip that starts or stops away from zero clicks, however it is mixed.
    EXPECT_LE(std::abs(x.front()), 2 * kStep);
    EXPECT_LE(std::abs(x.back()), 2 * kStep);
    EXPECT_LE(db(rms(x, x.size() - pcm.at(0.005), x.size())), -30.0) << "the tail is cut off, not faded";
  }
}

TEST(GeneratedSounds, TheMusicLoopsWithoutAClick) {
  Pcm pcm = load(kGenerated / "music.wav");
  ASSERT_TRUE(pcm.loaded) << pcm.error;
  EXPECT_EQ(pcm.format, AUDIO_S16LSB);
  EXPECT_GE(pcm.rate, 22050);
  ASSERT_GE(pcm.channels.size(), 1u);
  ASSERT_LE(pcm.channels.size(), 2u);
  EXPECT_GE(pcm.seconds(), 20.0);
  EXPECT_LE(pcm.seconds(), 40.0);
  for (const auto& x : pcm.channels) {
    EXPECT_LE(peak(x), kPeak + kStep);
    EXPECT_GE(db(peak(x)), -3.0);
    // Measured against the track's own motion. A jump at the seam, or a kink in its slope (a bend:
    // the second difference), would click each time the track comes round; a track that does not wrap
    // its ringing notes round to the head, or fades in, or was cut mid-beat, bends more sharply there
    // than nine in ten samples do, near the seam or anywhere in the track.
    std::size_t n = x.size();
    auto count = static_cast<long long>(n);
    auto at = [&](long long i) { return x[static_cast<std::size_t>((i + count) % count)]; };
    auto bend = [&](long long i) { return std::abs(at(i + 1) - 2 * at(i) + at(i - 1)); };
    auto percentile = [](std::vector<double> v, double q) {
      auto k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
      std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
      return v[k];
    };
    std::vector<double> steps, bends, near;
    for (std::size_t i = 1; i + 1 < n; ++i) {
      steps.push_back(std::abs(x[i] - x[i - 1]));
      bends.push_back(bend(static_cast<long long>(i)));
    }
    auto window = static_cast<long long>(pcm.at(0.05));
    for (long long i = -window; i < window; ++i)
      if (i < -1 || i > 0) near.push_back(bend(i));
    EXPECT_LE(std::abs(x[0] - x[n - 1]), percentile(steps, 0.99));
    double seam = std::max(bend(-1), bend(0));
    EXPECT_LE(seam, percentile(near, 0.9));
    EXPECT_LE(seam, percentile(bends, 0.9));
    // And no fade at either end: the loudness carries on across the seam.
    double tail = rms(x, n - pcm.at(1.0), n), head = rms(x, 0, pcm.at(1.0)), whole = rms(x, 0, n);
    EXPECT_GT(tail, whole / 3);
    EXPECT_GT(head, whole / 3);
  }
}

TEST(GeneratedSounds, TheGeneratorWritesTheSameBytesEveryRun) {
  testing_support::TempDir dir;
  fs::path out = dir.path() / "sounds";
  std::string command = testing_support::quote(ZB_SOUND_GEN) + " " + testing_support::quote(out.string());
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::set<std::string> built, again;
  for (const auto& e : fs::directory_iterator(kGenerated)) built.insert(e.path().filename().string());
  for (const auto& e : fs::directory_iterator(out)) again.insert(e.path().filename().string());
  std::set<std::string> expected{"music.wav"};
  for (const Clip& c : kEffects) expected.insert(std::string(c.name) + ".wav");
  EXPECT_EQ(again, expected);
  EXPECT_EQ(built, expected);
  for (const std::string& name : expected) {
    SCOPED_TRACE(name);
    std::string a = read_file(kGenerated / name), b = read_file(out / name);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "differs from the file the build wrote";
  }
}

TEST(GeneratedSounds, ShotsAndBlastsHaveTheirShape) {
  // A gunshot is over almost as soon as it starts.
  Pcm bullet = effect("bullet");
  EXPECT_GE(energy(bullet.mono(), 0, bullet.at(0.1)) / energy(bullet.mono(), 0, bullet.mono().size()), 0.85);

  // A ricochet whines downwards as the bullet flies off.
  Pcm ricochet = effect("bullet_wall");
  double early = strongest_hz(ricochet, 0.03, 0.09, 800, 6000);
  double late = strongest_hz(ricochet, 0.3, 0.36, 800, 6000);
  EXPECT_GT(early, 1.3 * late) << early << " Hz, then " << late << " Hz";

  // Explosions are deep, and TNT is the bigger one: it rolls on for longer.
  Pcm grenade = effect("boom"), tnt = effect("tnt");
  EXPECT_GE(band_share(grenade, 0, 500), 0.6);
  EXPECT_GE(band_share(tnt, 0, 500), 0.6);
  EXPECT_GT(time_of_energy_share(tnt, 0.9), 1.3 * time_of_energy_share(grenade, 0.9));

  // Breaking glass is bright.
  EXPECT_GE(band_share(effect("glass_explosion"), 1500, 22050), 0.8);

  // Struck steel rings on, as tones rather than noise.
  Pcm shield = effect("bullet_shield");
  EXPECT_GE(
      db(rms(shield.mono(), shield.at(0.5), shield.at(0.6))) - db(rms(shield.mono(), 0, shield.at(0.1))),
      -20.0);
  auto ring = spectrum(shield.mono(), shield.at(0.5), shield.at(0.4), 16384);
  std::vector<double> sorted = ring;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_GE(10 * std::log10(sorted.back() / sorted[sorted.size() / 2]), 40.0) << "peak over median, dB";
}

TEST(GeneratedSounds, TheMixPutsWhatThePlayerDoesOverWhatItCauses) {
  using Group = std::vector<std::string>;
  const Group blasts{"boom", "tnt"};
  const Group shots{"bullet",      "bullet_wall", "bullet_shield", "molotov",        "nem_bom",
                    "nem_molotov", "tesla",       "electricity",   "glass_explosion"};
  const Group groans{"die_1", "die_2", "die_acid"};
  const Group cues{"button", "hetdan", "level_complete", "acid"};
  struct Rule {
    const char* why;
    const Group& louder;
    const Group& quieter;
    double at_least_db, at_most_db;  // for every pair, one from each group
  };
  const Rule rules[] = {
      {"explosions are the loudest thing in a level, without burying the shots", blasts, shots, 0, 12},
      {"a groan sits clearly under the shot that caused it, yet is still heard", shots, groans, 3, 10},
      {"a click, an empty gun, the fanfare and a splash of acid: under a blast, not lost", blasts, cues, 0,
       18},
  };

  std::map<std::string, double> level;
  double blast_peak = 0;
  for (const Group* g : {&blasts, &shots, &groans, &cues})
    for (const std::string& name : *g) {
      SCOPED_TRACE(name);
      Pcm pcm = effect(name);
      ASSERT_TRUE(pcm.loaded) << pcm.error;
      // Loudness won by driving samples into the rails would be distortion, not level.
      EXPECT_LE(peak(pcm.mono()), kPeak + kStep) << "clips";
      if (g == &blasts) blast_peak = std::max(blast_peak, peak(pcm.mono()));
      level[name] = loudness_db(pcm);
    }
  // The balance is not had by turning everything down: the biggest blast still uses the headroom.
  EXPECT_GE(db(blast_peak), -3.0);

  for (const Rule& r : rules) {
    SCOPED_TRACE(r.why);
    for (const std::string& a : r.louder)
      for (const std::string& b : r.quieter) {
        double gap = level[a] - level[b];
        EXPECT_GE(gap, r.at_least_db) << a << " " << level[a] << " dBFS, " << b << " " << level[b] << " dBFS";
        EXPECT_LE(gap, r.at_most_db) << a << " " << level[a] << " dBFS, " << b << " " << level[b] << " dBFS";
      }
  }
}

TEST(GeneratedSounds, VoicesAndTheFanfareHaveTheirPitch) {
  // Groans: a low, voiced throat, and two different deaths.
  Pcm die_1 = effect("die_1"), die_2 = effect("die_2");
  for (const Pcm* groan : {&die_1, &die_2}) {
    for (double t : {0.2, 0.4, 0.6}) {
      SCOPED_TRACE(t);
      Voicing v = voicing(*groan, t, 0.06, 40, 300);
      EXPECT_GE(v.contrast_db, 10.0) << "no harmonic comb: noise rather than a voice";
      EXPECT_GE(v.hz, 50.0);
      EXPECT_LE(v.hz, 200.0);
    }
  }
  EXPECT_GT(std::abs(centroid_hz(die_1) / centroid_hz(die_2) - 1), 0.15) << "the same vowel twice";

  // The fanfare's held chord is major: its three strongest pitch classes are a root, its major third
  // and its fifth.
  Pcm fanfare = effect("level_complete");
  auto p = spectrum(fanfare.mono(), fanfare.at(1.0), fanfare.at(0.6), 32768);
  std::array<double, 12> chroma{};
  for (int midi = 48; midi < 100; ++midi) {
    double hz = 440 * std::pow(2.0, (midi - 69) / 12.0);
    auto bin = static_cast<std::size_t>(std::lround(hz * 32768 / fanfare.rate));
    double strongest = 0;
    for (std::size_t k = bin - 2; k <= bin + 2; ++k) strongest = std::max(strongest, p[k]);
    chroma[static_cast<std::size_t>(midi % 12)] += strongest;
  }
  std::array<int, 12> order{};
  for (int i = 0; i < 12; ++i) order[static_cast<std::size_t>(i)] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return chroma[static_cast<std::size_t>(a)] > chroma[static_cast<std::size_t>(b)];
  });
  std::set<int> top{order[0], order[1], order[2]};
  bool major = false;
  for (int root : top) major = major || (top == std::set<int>{root, (root + 4) % 12, (root + 7) % 12});
  EXPECT_TRUE(major) << "pitch classes " << order[0] << " " << order[1] << " " << order[2];
}

class GeneratedSoundsInTheGame : public audio_test::AudioFixture {};

TEST_F(GeneratedSoundsInTheGame, TheAudioLayerPlaysThemUnlessDataHasItsOwn) {
  // The fixture's data folder has no sounds of these names, like a checkout where none were authored.
  std::vector<std::string> names{"music.wav"};
  for (const Clip& c : kEffects) names.push_back(std::string(c.name) + ".wav");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    engine::AudioClipRef clip = audio().clip(name);
    ASSERT_TRUE(clip->found());
    EXPECT_EQ(clip->file(), kGenerated / name);
    if (name != "music.wav") audio().preload(clip);
  }
  EXPECT_TRUE(log().empty()) << log().front();

  engine::Voice shot = audio().play(audio().clip("bullet.wav"), {.one_shot = true});
  EXPECT_TRUE(shot);
  ASSERT_FALSE(audio().played().empty());
  EXPECT_TRUE(audio().played().back().heard);
  engine::Music& music = engine::Music::of(world());
  std::uint64_t track = music.play(audio().clip("music.wav"));
  EXPECT_TRUE(music.playing(track));
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_TRUE(log().empty()) << log().front();

  // A sound put into data/sounds/ replaces the generated one.
  audio_test::write_tone_wav(sound("bullet.wav"), audio_test::kShortSeconds);
  EXPECT_EQ(audio().clip("bullet.wav")->file(), sound("bullet.wav"));
}

}  // namespace
