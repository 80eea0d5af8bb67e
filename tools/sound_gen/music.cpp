#include "music.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sound_gen {

namespace {

constexpr int R = kMusicRate;
// A whole number of samples per beat puts every note on an exact sample, so the loop is exactly
// sixteen bars long (132.3 beats a minute).
constexpr int kSamplesPerBeat = 10000;
constexpr double kBeat = static_cast<double>(kSamplesPerBeat) / R;
constexpr int kBars = 16;
constexpr double kBar = 4 * kBeat;
constexpr double kNyquistSafe = 0.45 * R;

double beats(double n) {
  return n * kBeat;
}

// ---- The score ---------------------------------------------------------------------------------
// D minor: a bouncing skeleton xylophone over oom-pah (bars 1-8), then a theremin over an organ
// (bars 9-16). The last bar walks the bass up into the first, so the loop has no seam in the harmony
// either.

struct Chord {
  std::array<double, 3> stab;  // the "pah" on beats 2 and 4
  double root, fifth;          // the "oom" on beats 1 and 3
};

constexpr Chord Dm{{57, 62, 65}, 38, 45};
constexpr Chord Gm{{55, 58, 62}, 43, 38};
constexpr Chord A7{{57, 61, 67}, 45, 40};
constexpr Chord Bb{{58, 62, 65}, 46, 41};
constexpr Chord F{{57, 60, 65}, 41, 48};

constexpr std::array<Chord, kBars> kChords{Dm, Dm, Gm, A7, Dm, Bb, Gm, A7, Bb, F, Gm, Dm, Bb, Gm, Gm, A7};

// Eighth notes: "D4:1 F4:2 r:1" is D4 for one eighth, F4 for two, a rest for one.
constexpr std::string_view kXylophone =
    "D4:1 F4:1 A4:1 D5:2 r:1 C#5:1 D5:1  E5:1 F5:1 E5:1 D5:1 A4:3 r:1 "
    "G4:1 Bb4:1 D5:1 G5:2 F5:1 E5:1 D5:1  C#5:2 E5:1 A4:1 G4:2 E4:1 C#4:1 "
    "D4:1 F4:1 A4:1 D5:2 r:1 E5:1 F5:1  F5:1 D5:1 Bb4:1 F4:2 r:1 Bb4:1 C5:1 "
    "D5:1 Bb4:1 G4:1 Bb4:1 A4:1 C#5:1 E5:1 G5:1  F5:2 E5:2 C#5:1 r:1 A4:1 r:1";

constexpr std::string_view kTheremin =
    "F4:4 D4:2 F4:2  A4:6 G4:1 F4:1  Bb3:2 D4:2 G4:4  F4:6 E4:1 D4:1 "
    "D4:4 F4:4  G4:3 F4:1 E4:2 D4:2  D4:3 C#4:1 D4:2 E4:2  C#4:4 A3:2 r:2";

struct Note {
  double at;      // beats from the start of the phrase
  double length;  // beats
  double note;    // MIDI; negative for a rest
};

std::vector<Note> parse(std::string_view score) {
  std::vector<Note> notes;
  double at = 0;
  std::size_t i = 0;
  while (i < score.size()) {
    if (score[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t colon = score.find(':', i);
    std::size_t end = score.find(' ', colon);
    if (end == std::string_view::npos) end = score.size();
    std::string_view pitch = score.substr(i, colon - i);
    double length = std::stod(std::string(score.substr(colon + 1, end - colon - 1))) / 2;
    double note = -1;
    if (pitch != "r") {
      static constexpr std::array<int, 7> kFromA{9, 11, 0, 2, 4, 5, 7};
      int semitone = kFromA.at(static_cast<std::size_t>(pitch[0] - 'A'));
      std::size_t k = 1;
      if (pitch[k] == '#') semitone += 1, ++k;
      if (pitch[k] == 'b') semitone -= 1, ++k;
      note = 12 * (pitch[k] - '0' + 1) + semitone;
    }
    notes.push_back({at, length, note});
    at += length;
    i = end;
  }
  // A phrase that does not fill its bars would shift everything after it.
  if (std::fmod(at, 4) != 0) throw std::logic_error("a phrase that does not end on a bar line");
  return notes;
}

// ---- Instruments -------------------------------------------------------------------------------
// Every instrument adds with wrap-around: a note ringing past the last bar sounds at the head, just as
// it will when the track loops.

// A rosewood bar: the fundamental, the bright quarter-tuned overtone (near 4x) and the mallet's knock.
void xylophone(Buffer& b, double at, double hz, double gain) {
  b.add(
      at, 1.2,
      [&](double t) {
        double s = decay(t, 0.28) * sine(hz * t) + 0.35 * decay(t, 0.06) * sine(hz * 3.93 * t);
        if (hz * 9.2 < kNyquistSafe) s += 0.12 * decay(t, 0.02) * sine(hz * 9.2 * t);
        s += 0.3 * decay(t, 0.003) * sine(2500 * t);
        return gain * ramp(t, 0.0007) * s;
      },
      true);
}

// Karplus-Strong: a noise burst circulating in a delay line one period long, losing its highs each
// trip, as a plucked string does. Damped after `hold` seconds.
void pluck(Buffer& b, Noise& n, double at, double hz, double hold, double gain) {
  // The averaging filter adds half a sample of delay.
  auto period = static_cast<std::size_t>(std::max(2L, std::lround(R / hz - 0.5)));
  std::vector<double> line(period);
  double prev = 0;
  for (double& s : line) {
    double w = n.white();
    s = 0.5 * (w + prev);
    prev = w;
  }
  std::size_t i = 0;
  b.add(
      at, hold + 0.25,
      [&](double t) {
        double y = line[i];
        std::size_t next = (i + 1) % period;
        line[i] = 0.5 * (line[i] + line[next]) * 0.996;
        i = next;
        double damp = t > hold ? decay(t - hold, 0.04) : 1.0;
        return gain * ramp(t, 0.001) * damp * y;
      },
      true);
}

// The "oom": a short tuba-like note, round and a little blatty at the front.
void tuba(Buffer& b, double at, double length, double hz, double gain) {
  Phasor p(R);
  b.add(
      at, length + 0.15,
      [&](double t) {
        double env = ramp(t, 0.012) * decay(t, 0.35);
        if (t > length) env *= decay(t - length, 0.03);
        double ph = p(hz * (1 + 0.03 * decay(t, 0.015)));
        double bright = 0.4 + 0.6 * decay(t, 0.08);
        double s = sine(ph) + 0.5 * bright * sine(2 * ph) + 0.25 * bright * sine(3 * ph) +
                   0.1 * bright * sine(4 * ph);
        return gain * env * s;
      },
      true);
}

// A chapel organ: two ranks (unison and octave), slow swell and a slight tremolo.
void organ(Buffer& b, double at, double length, double hz, double gain) {
  b.add(
      at, length + 0.4,
      [&](double t) {
        double env = ramp(t, 0.25) * (t > length ? decay(t - length, 0.12) : 1.0);
        double trem = 1 + 0.15 * std::sin(kTwoPi * 5 * t);
        return gain * env * trem * (sine(hz * t) + 0.3 * sine(2 * hz * t) + 0.1 * sine(3 * hz * t));
      },
      true);
}

// One continuous voice gliding between notes, with vibrato growing on long ones.
void theremin(Buffer& b, double at, const std::vector<Note>& notes, double gain) {
  double end = notes.back().at + notes.back().length;
  double pitch = notes.front().note;
  double level = 0;
  double glide = 1 - std::exp(-1.0 / (0.045 * R));
  double swell = 1 - std::exp(-1.0 / (0.03 * R));
  std::size_t k = 0;
  Phasor p(R);
  b.add(
      at, beats(end) + 0.3,
      [&](double t) {
        double beat = t / kBeat;
        while (k + 1 < notes.size() && beat >= notes[k + 1].at) ++k;
        const Note& x = notes[k];
        bool sounding = x.note >= 0 && beat < end;
        if (sounding) pitch += (x.note - pitch) * glide;
        level += ((sounding ? 1.0 : 0.0) - level) * swell;
        double since = beats(beat - x.at);
        double vib = 1 + 0.012 * std::sin(kTwoPi * 6 * t) * ramp(since, 0.25);
        double ph = p(midi_hz(pitch) * vib);
        return gain * level * (0.85 + 0.15 * ramp(since, 0.1)) *
               (sine(ph) + 0.15 * sine(2 * ph) + 0.05 * sine(3 * ph));
      },
      true);
}

void kick(Buffer& b, double at, double gain) {
  Phasor p(R);
  b.add(
      at, 0.4,
      [&](double t) { return gain * ramp(t, 0.001) * decay(t, 0.12) * sine(p(45 + 65 * decay(t, 0.03))); },
      true);
}

// A brushed snare: the "pah" of the drums.
void brush(Buffer& b, Noise& n, double at, double gain) {
  Svf f(R);
  f.set(2000, 0.8);
  b.add(
      at, 0.3,
      [&](double t) {
        return gain * ramp(t, 0.001) *
               (decay(t, 0.06) * f.band(n.white()) + 0.4 * decay(t, 0.03) * sine(190 * t));
      },
      true);
}

void hat(Buffer& b, Noise& n, double at, double gain) {
  Svf f(R);
  f.set(7000, 0.7);
  b.add(
      at, 0.06, [&](double t) { return gain * ramp(t, 0.0005) * decay(t, 0.012) * f.high(n.white()); }, true);
}

// Knocking bones.
void woodblock(Buffer& b, double at, double gain) {
  b.add(
      at, 0.15,
      [&](double t) {
        return gain * ramp(t, 0.0005) *
               (decay(t, 0.03) * sine(1050 * t) + 0.5 * decay(t, 0.015) * sine(1700 * t));
      },
      true);
}

// A dotted-quarter echo on the melody, run round the loop until it has settled, so that the echoes of
// the last bars land on the first ones.
void echo(Buffer& b) {
  constexpr std::size_t delay = 3 * kSamplesPerBeat / 2;
  constexpr double feedback = 0.3, wet = 0.22;
  std::vector<double> line(delay, 0.0);
  std::vector<double> out(b.size());
  Svf dull(R);
  dull.set(2500, 0.7);
  std::size_t j = 0;
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t i = 0; i < b.size(); ++i) {
      double delayed = line[j];
      line[j] = dull.low(b[i] + feedback * delayed);
      j = (j + 1) % delay;
      out[i] = b[i] + wet * delayed;
    }
  }
  b.samples = std::move(out);
}

}  // namespace

Buffer music() {
  Buffer track(R, static_cast<double>(kBars) * kBar);
  Buffer melody(R, track.seconds());
  Noise n(0x5C0B1E);

  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& c = kChords[static_cast<std::size_t>(bar)];
    double t0 = bar * kBar;
    bool walk = bar == 7 || bar == 15;
    if (walk) {
      // A2 G2 E2 C#2 and on to D.
      constexpr std::array<double, 4> up{45, 43, 40, 37};
      for (int k = 0; k < 4; ++k)
        tuba(track, t0 + beats(k), beats(0.6), midi_hz(up[static_cast<std::size_t>(k)]), 0.4);
    } else {
      tuba(track, t0, beats(0.6), midi_hz(c.root), 0.4);
      tuba(track, t0 + beats(2), beats(0.6), midi_hz(c.fifth), 0.4);
    }
    for (double beat : {1.0, 3.0}) {
      double strum = 0;
      for (double note : c.stab) {
        pluck(track, n, t0 + beats(beat) + strum, midi_hz(note), beats(0.3), 0.3);
        strum += 0.006;
      }
    }
    kick(track, t0, 0.45);
    kick(track, t0 + beats(2), 0.35);
    brush(track, n, t0 + beats(1), 0.35);
    brush(track, n, t0 + beats(3), 0.35);
    for (int k = 0; k < 4; ++k) hat(track, n, t0 + beats(k + 0.5), 0.3);
    if (walk) {
      for (double beat : {3.0, 3.5}) woodblock(track, t0 + beats(beat), 0.25);
    } else if (bar % 2 == 1) {
      woodblock(track, t0 + beats(3.5), 0.2);
    }
    if (bar >= 8)
      for (double note : c.stab) organ(track, t0, kBar, midi_hz(note), 0.05);
  }

  for (const Note& x : parse(kXylophone))
    if (x.note >= 0) xylophone(melody, beats(x.at), midi_hz(x.note), 0.7);
  theremin(melody, 8 * kBar, parse(kTheremin), 0.4);
  echo(melody);

  for (std::size_t i = 0; i < track.size(); ++i) track[i] = soft_clip(track[i] + melody[i], 1.2);
  finish_loop(track);
  return track;
}

}  // namespace sound_gen
