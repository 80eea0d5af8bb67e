#include "effects.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sound_gen {

namespace {

constexpr int R = kEffectRate;
constexpr double kNyquistSafe = 0.45 * R;

// ---- The mix: each effect's loudness (see loudness_db), in dBFS ------------------------------------
// What the player does is heard over what it causes. A groan holds its level where a shot is one crack,
// so with every file peaking alike the groans drowned the guns. The crackling ones (the arc, the tesla
// bolt, glass, fire) sit near what they reach with a decibel or two of limiting: their peaks are their
// sound, and limiting them harder only turns the whole clip down.
namespace mix {
constexpr double boom = -6, tnt = -5.5;  // the loudest things in a level
constexpr double bullet = -9;
constexpr double bullet_wall = -10, bullet_shield = -10;
constexpr double tesla = -10.5, molotov = -10.5;
constexpr double glass_explosion = -11, nem_bom = -11, nem_molotov = -11;
constexpr double electricity = -11.5;
constexpr double groan = -15;           // die_1, die_2, die_acid: 3.5-6 dB under any shot, clearly after it
constexpr double level_complete = -10;  // plays alone, once the action is over
constexpr double button = -13, acid = -13;
constexpr double hetdan = -17.5;  // the trigger clicking on nothing must not pass for a shot
}  // namespace mix

// ---- Pieces several effects share -------------------------------------------------------------

// A decaying burst of band-passed noise: clicks, crackles, debris, the tick of a hit.
void tick(Buffer& b, Noise& n, double start, double hz, double q, double tau, double gain) {
  Svf f(R);
  f.set(hz, q);
  b.add(start, tau * 7, [&](double t) { return gain * ramp(t, 0.0002) * decay(t, tau) * f.band(n.white()); });
}

// A struck piece of glass: three inharmonic partials, the upper ones dying first.
void shard(Buffer& b, Noise& n, double start, double hz, double tau, double gain) {
  std::array<double, 3> ratio{1, n.uniform(1.9, 2.9), n.uniform(3.3, 4.8)};
  std::array<double, 3> level{1, 0.55, 0.3};
  std::array<double, 3> life{1, 0.6, 0.4};
  std::array<double, 3> phase{n.unit(), n.unit(), n.unit()};
  b.add(start, tau * 7, [=](double t) {
    double s = 0;
    for (std::size_t k = 0; k < ratio.size(); ++k)
      if (hz * ratio[k] < kNyquistSafe)
        s += level[k] * decay(t, tau * life[k]) * sine(hz * ratio[k] * t + phase[k]);
    return gain * ramp(t, 0.0003) * s;
  });
}

// A pane or a bottle giving way: a bright crash, then shards that mostly fall at once and a few that
// come down later and softer.
void shatter(Buffer& b, Noise& n, double start, int shards, double gain) {
  {
    Svf hp(R), bp(R);
    hp.set(1800, 0.7);
    bp.set(4800, 1.2);
    b.add(start, 0.3, [&](double t) {
      double w = n.white();
      return gain * ramp(t, 0.0005) * (0.9 * decay(t, 0.03) * hp.high(w) + 0.8 * decay(t, 0.06) * bp.band(w));
    });
  }
  for (int i = 0; i < shards; ++i) {
    double after = std::min(-std::log(1 - n.unit()) * 0.18, 0.7);
    double hz = n.log_uniform(1800, 7500);
    double tau = n.uniform(0.012, 0.07);
    double g = gain * n.uniform(0.15, 0.5) * decay(after, 0.5);
    shard(b, n, start + after, hz, tau, g);
    tick(b, n, start + after, n.uniform(5000, 9000), 1.5, 0.0006, g * 0.8);
  }
}

// Air pushed aside by something thrown: noise through a band that opens and closes as it passes.
void whoosh(Buffer& b, Noise& n, double start, double length, double low_hz, double high_hz, double gain) {
  Svf band(R), body(R);
  body.set(450, 0.7);
  b.add(start, length, [&](double t) {
    double e = bell(t, length, 0.45);
    band.set(low_hz + (high_hz - low_hz) * e, 1.3);
    double w = n.white();
    return gain * e * e * (band.band(w) + 0.6 * body.low(w));
  });
}

// A bubble closing at the surface: a sine whose pitch rises as it shrinks (Minnaert resonance).
void bubble(Buffer& b, double start, double hz, double tau, double gain) {
  Phasor p(R);
  b.add(start, tau * 6,
        [&](double t) { return gain * ramp(t, 0.001) * decay(t, tau) * sine(p(hz * (1 + 0.12 * t / tau))); });
}

// Poisson events: calls at(t) for each event whose rate(t) (per second) fires within [from, to).
template <class Rate, class At>
void scatter(Noise& n, double from, double to, Rate&& rate, At&& at) {
  constexpr double dt = 0.0005;
  for (double t = from; t < to; t += dt)
    if (n.chance(rate(t) * dt)) at(t);
}

struct Blast {
  double length;
  double boom_from_hz, boom_to_hz, boom_sweep, boom_tau, body_tau;
  double rumble_tau, rumble_floor_hz;
  double debris_rate, debris_low_hz, debris_high_hz;
  double second_at, second_gain;  // a second blast (TNT throws its crate apart in two)
  double loudness;
  std::uint64_t seed;
};

// Flash of broadband noise, a sub-bass boom falling in pitch, a low-passed rumble whose filter closes
// as it dies away, and debris landing.
Buffer explosion(const Blast& p) {
  Buffer b(R, p.length);
  Noise n(p.seed);
  auto blast = [&](double at, double g) {
    Svf flash(R);
    b.add(at, 0.3, [&](double t) {
      flash.set(300 + 7000 * decay(t, 0.03), 0.7);
      return g * 1.4 * ramp(t, 0.0005) * decay(t, 0.02) * flash.low(n.white());
    });
    Phasor boom(R);
    b.add(at, p.length - at, [&](double t) {
      double hz = p.boom_to_hz + (p.boom_from_hz - p.boom_to_hz) * decay(t, p.boom_sweep);
      return g * 0.6 * rise(t, 0.004) * decay(t, p.boom_tau) * sine(boom(hz));
    });
    // The chest-thumping part a phone speaker can actually play.
    Svf body(R);
    body.set(400, 0.6);
    b.add(at, p.length - at,
          [&](double t) { return g * 1.6 * rise(t, 0.003) * decay(t, p.body_tau) * body.band(n.white()); });
    Svf rumble(R), rumble2(R);
    Wander texture(p.seed + 7, R, 14);
    b.add(at, p.length - at, [&](double t) {
      double cut = p.rumble_floor_hz + 2600 * decay(t, 0.09);
      rumble.set(cut, 0.8);
      rumble2.set(cut, 0.8);
      double tex = 0.7 + 0.3 * texture();
      return g * 5 * rise(t, 0.006) * decay(t, p.rumble_tau) * tex * rumble2.low(rumble.low(n.white()));
    });
  };
  blast(0, 1);
  if (p.second_gain > 0) blast(p.second_at, p.second_gain);
  scatter(
      n, 0.08, p.length * 0.8, [&](double t) { return p.debris_rate * decay(t, p.length * 0.3); },
      [&](double t) {
        tick(b, n, t, n.log_uniform(p.debris_low_hz, p.debris_high_hz), 2, n.uniform(0.001, 0.004),
             0.35 * n.uniform(0.3, 1) * decay(t, p.length * 0.35));
      });
  for (double& s : b.samples) s = soft_clip(s, 2);
  finish(b, 0.001, 0.25, p.loudness);
  return b;
}

struct Vowel {
  std::array<double, 4> hz;
};

struct Groan {
  double length;
  double f0_from, f0_to;
  double vibrato_hz, vibrato_depth, wobble_depth;
  double undertone;  // a saw an octave down: the rasp of a throat that no longer works
  double roughness;  // fast random loudness changes: growl
  Vowel from, to;
  double attack, release;
  std::uint64_t seed;
};

// A zombie's last groan: a buzzing throat (saw, with an undertone and a wobbling pitch) shaped by four
// formant resonances that glide from one vowel to another.
Buffer groan(const Groan& p) {
  Buffer b(R, p.length);
  Noise n(p.seed);
  Wander wobble(p.seed + 1, R, 7);
  Wander rough(p.seed + 2, R, 38);
  Phasor voice(R), under(R);
  std::array<Svf, 4> formant{Svf(R), Svf(R), Svf(R), Svf(R)};
  constexpr std::array<double, 4> level{2.2, 1.6, 0.7, 0.35};
  constexpr std::array<double, 4> width{90, 110, 170, 240};
  Svf chest(R);
  chest.set(260, 0.7);
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / R;
    double u = t / p.length;
    double f0 = p.f0_from * std::pow(p.f0_to / p.f0_from, u) *
                (1 + p.vibrato_depth * std::sin(kTwoPi * p.vibrato_hz * t)) * (1 + p.wobble_depth * wobble());
    double ph = voice(f0);
    double src = saw(ph, voice.step());
    double uph = under(f0 / 2);
    src += p.undertone * saw(uph, under.step());
    src *= 1 + p.roughness * rough();
    src += 0.25 * n.white();
    double glide = ramp(u, 1);
    double out = 0.12 * chest.low(src);
    for (std::size_t k = 0; k < formant.size(); ++k) {
      double hz = p.from.hz[k] + (p.to.hz[k] - p.from.hz[k]) * glide;
      formant[k].set(hz, hz / width[k]);
      out += level[k] * formant[k].band(src);
    }
    double env = ramp(t, p.attack) * (1 - 0.4 * u) * (1 - ramp(t - (p.length - p.release), p.release));
    b[i] = soft_clip(out * env, 2);
  }
  finish(b, 0.002, 0.03, mix::groan);
  return b;
}

// One brass note: harmonics that brighten with loudness, a small scoop up into pitch, vibrato once it
// is held.
void brass(Buffer& b, double start, double length, double hz, double gain) {
  Phasor p(R);
  b.add(start, length + 0.4, [&](double t) {
    double env = ramp(t, 0.03) * (0.8 + 0.2 * decay(t, 0.08));
    if (t > length) env *= decay(t - length, 0.07);
    double vib = 1 + 0.005 * std::sin(kTwoPi * 5.5 * t) * ramp(t - 0.15, 0.2);
    double ph = p(hz * (1 - 0.02 * decay(t, 0.02)) * vib);
    double s = 0;
    for (int k = 1; k <= 14 && k * hz < kNyquistSafe; ++k)
      s += std::pow(env, 0.35 * (k - 1)) / std::pow(k, 1.1) * sine(k * ph);
    return gain * env * s;
  });
}

// A glockenspiel bar: the bright twinkle on top of the fanfare.
void glock(Buffer& b, double start, double hz, double gain) {
  b.add(start, 1.2, [&](double t) {
    double s = decay(t, 0.35) * sine(hz * t);
    if (hz * 2.76 < kNyquistSafe) s += 0.4 * decay(t, 0.1) * sine(hz * 2.76 * t);
    return gain * ramp(t, 0.0005) * s;
  });
}

}  // namespace

// ---- The effects -------------------------------------------------------------------------------

Buffer button() {
  Buffer b(R, 0.09);
  Noise n(0xB077);
  Phasor p(R);
  Svf click(R), soft(R);
  click.set(3200, 2);
  soft.set(5000, 0.7);
  b.add(0, b.seconds(), [&](double t) {
    double body = rise(t, 0.0008) * decay(t, 0.016) * sine(p(420 + 950 * decay(t, 0.008)));
    double snap = 0.5 * decay(t, 0.0015) * click.band(n.white());
    return soft.low(body + snap);
  });
  finish(b, 0.0005, 0.02, mix::button);
  return b;
}

Buffer bullet() {
  Buffer b(R, 0.55);
  Noise n(0xB011E7);
  Svf crack(R), body(R), tail(R);
  crack.set(1500, 0.7);
  tail.set(800, 0.7);
  Phasor thump(R);
  b.add(0, b.seconds(), [&](double t) {
    double w = n.white();
    body.set(600 + 2600 * decay(t, 0.02), 0.8);
    double s = 1.2 * decay(t, 0.006) * crack.high(w);
    s += 1.6 * ramp(t, 0.0005) * decay(t, 0.05) * body.low(w);
    s += 0.5 * rise(t, 0.002) * decay(t, 0.05) * sine(thump(55 + 125 * decay(t, 0.025)));
    s += 0.35 * decay(t, 0.15) * tail.low(w);
    return soft_clip(s, 1.8);
  });
  finish(b, 0.0005, 0.1, mix::bullet);
  return b;
}

Buffer bullet_wall() {
  Buffer b(R, 0.7);
  Noise n(0x41C0);
  tick(b, n, 0, 3500, 1.2, 0.004, 1.2);
  b.add(0, 0.06, [&](double t) { return 0.3 * decay(t, 0.01) * sine(3700 * t); });
  // The whine: the bullet, deformed and tumbling, sings as it leaves; its pitch falls as it slows and
  // flies away, and the tumbling flutters its loudness.
  Phasor p(R);
  Svf air(R);
  b.add(0.012, 0.68, [&](double t) {
    double hz = (1150 + 2300 * decay(t, 0.16)) * (1 + 0.012 * std::sin(kTwoPi * 23 * t));
    double ph = p(hz);
    air.set(hz, 6);
    double env = rise(t, 0.006) * decay(t, 0.2) * (1 + 0.25 * std::sin(kTwoPi * 38 * t));
    return env * (0.7 * sine(ph) + 0.2 * sine(2 * ph) + 0.9 * air.band(n.white()));
  });
  finish(b, 0.0005, 0.08, mix::bullet_wall);
  return b;
}

Buffer bullet_shield() {
  Buffer b(R, 1.6);
  Noise n(0x5111E1D);
  // Partials of a struck steel plate: inharmonic, each with a near twin a few hertz away that beats
  // against it, the high ones dying first.
  struct Partial {
    double ratio, level, tau;
  };
  constexpr double f0 = 520;
  constexpr std::array<Partial, 12> partials{{{1.000, 1.0, 0.9},
                                              {1.004, 0.6, 0.85},
                                              {1.593, 0.5, 0.7},
                                              {2.136, 0.45, 0.55},
                                              {2.756, 0.7, 0.6},
                                              {2.763, 0.4, 0.5},
                                              {3.652, 0.35, 0.35},
                                              {5.404, 0.5, 0.3},
                                              {6.120, 0.3, 0.2},
                                              {8.933, 0.3, 0.15},
                                              {11.22, 0.2, 0.09},
                                              {13.34, 0.15, 0.06}}};
  for (const Partial& q : partials) {
    double phase = n.unit();
    b.add(0, b.seconds(), [&](double t) {
      return q.level * rise(t, 0.0005) * decay(t, q.tau) * sine(f0 * q.ratio * t + phase);
    });
  }
  Svf hit(R);
  hit.set(2500, 0.7);
  b.add(0, 0.1, [&](double t) {
    return 1.5 * decay(t, 0.003) * hit.high(n.white()) + 0.5 * decay(t, 0.02) * sine(180 * t);
  });
  finish(b, 0.0005, 0.2, mix::bullet_shield);
  return b;
}

Buffer boom() {
  return explosion({.length = 2.2,
                    .boom_from_hz = 100,
                    .boom_to_hz = 34,
                    .boom_sweep = 0.12,
                    .boom_tau = 0.25,
                    .body_tau = 0.25,
                    .rumble_tau = 0.55,
                    .rumble_floor_hz = 250,
                    .debris_rate = 40,
                    .debris_low_hz = 900,
                    .debris_high_hz = 4000,
                    .second_at = 0,
                    .second_gain = 0,
                    .loudness = mix::boom,
                    .seed = 0xB00});
}

Buffer tnt() {
  return explosion({.length = 3.4,
                    .boom_from_hz = 85,
                    .boom_to_hz = 26,
                    .boom_sweep = 0.15,
                    .boom_tau = 0.4,
                    .body_tau = 0.45,
                    .rumble_tau = 1.1,
                    .rumble_floor_hz = 200,
                    .debris_rate = 70,
                    .debris_low_hz = 500,
                    .debris_high_hz = 2800,
                    .second_at = 0.07,
                    .second_gain = 0.8,
                    .loudness = mix::tnt,
                    .seed = 0x7A7});
}

Buffer molotov() {
  Buffer b(R, 1.8);
  Noise n(0x3010);
  shatter(b, n, 0, 22, 0.7);
  // The fire catching: a roar that swells, its band opening as the flame grows, flickering.
  Svf band(R), roar(R), warm(R);
  roar.set(500, 0.7);
  warm.set(2500, 0.7);
  Wander flicker(0x3011, R, 8);
  Phasor whump(R);
  b.add(0.02, 1.78, [&](double t) {
    band.set(300 + 900 * bell(t, 1.6, 0.12), 0.7);
    double env = rise(t, 0.05) * decay(std::max(0.0, t - 0.15), 0.55) * (0.75 + 0.25 * flicker());
    double w = n.white();
    double fire = warm.low(band.band(w) + 1.2 * roar.low(w));
    return 1.6 * env * fire + 0.35 * ramp(t, 0.01) * decay(t, 0.12) * sine(whump(60 + 60 * decay(t, 0.05)));
  });
  scatter(
      n, 0.1, 1.5, [](double t) { return 35 * decay(t, 0.8); },
      [&](double t) {
        tick(b, n, t, n.log_uniform(1000, 3500), 1.5, n.uniform(0.0005, 0.002), 0.6 * decay(t, 0.6));
      });
  finish(b, 0.0005, 0.3, mix::molotov);
  return b;
}

Buffer electricity() {
  Buffer b(R, 1.3);
  Noise n(0xE1EC);
  // The arc keeps striking and breaking: random stretches of buzz, silence and changed pitch.
  struct Stretch {
    double until, level, pitch;
  };
  std::vector<Stretch> stretches;
  for (double t = 0; t < b.seconds();) {
    t += n.uniform(0.012, 0.07);
    stretches.push_back({t, n.chance(0.72) ? n.uniform(0.45, 1) : 0, n.uniform(0.94, 1.06)});
  }
  Phasor a(R), c(R), d(R);
  Svf hp(R), hiss(R);
  hp.set(150, 0.7);
  hiss.set(5000, 0.7);
  std::size_t at = 0;
  double gate = 0;
  b.add(0, b.seconds(), [&](double t) {
    while (at + 1 < stretches.size() && t >= stretches[at].until) ++at;
    const Stretch& s = stretches[at];
    gate += (s.level - gate) * 0.05;
    double pa = a(120 * s.pitch), pc = c(240.7 * s.pitch), pd = d(60 * s.pitch);
    double buzz = saw(pa, a.step()) + 0.5 * saw(pc, c.step()) + 0.3 * square(pd, d.step());
    buzz = std::clamp(2.2 * buzz, -1.0, 1.0);
    double env = ramp(t, 0.005) * (1 - ramp(t - 1.0, 0.3));
    return env * gate * (0.8 * hp.high(buzz) + 0.4 * hiss.high(n.white()));
  });
  scatter(
      n, 0.0, 1.15, [](double) { return 70.0; },
      [&](double t) {
        tick(b, n, t, n.log_uniform(2000, 9000), 1.2, n.uniform(0.0005, 0.002), n.uniform(0.4, 1.2));
      });
  finish(b, 0.001, 0.05, mix::electricity);
  return b;
}

Buffer hetdan() {
  Buffer b(R, 0.15);
  Noise n(0x4E7D);
  // The trigger's light click, then the hammer falling on nothing.
  tick(b, n, 0, 4200, 3, 0.0012, 1.0);
  b.add(0, 0.02, [&](double t) { return 0.4 * decay(t, 0.003) * sine(2900 * t); });
  tick(b, n, 0.028, 1800, 4, 0.002, 1.4);
  b.add(0.028, 0.05, [&](double t) {
    return 0.5 * decay(t, 0.006) * sine(1250 * t) + 0.3 * decay(t, 0.004) * sine(3100 * t);
  });
  finish(b, 0.0003, 0.03, mix::hetdan);
  return b;
}

Buffer nem_bom() {
  Buffer b(R, 0.5);
  Noise n(0x9E3B);
  whoosh(b, n, 0, 0.46, 350, 1500, 1);
  finish(b, 0.002, 0.04, mix::nem_bom);
  return b;
}

Buffer nem_molotov() {
  Buffer b(R, 0.8);
  Noise n(0x9E30);
  // Bottle clink as it leaves the hand.
  shard(b, n, 0, 2350, 0.07, 0.35);
  tick(b, n, 0, 6000, 1.5, 0.0006, 0.4);
  whoosh(b, n, 0.03, 0.55, 300, 1300, 0.9);
  // The petrol sloshing inside: rocking low noise and a few bubbles.
  Svf slosh(R);
  slosh.set(600, 0.8);
  b.add(0.06, 0.55, [&](double t) {
    double rock = 0.5 + 0.5 * std::sin(kTwoPi * 6 * t);
    return 0.5 * bell(t, 0.5, 0.3) * rock * rock * slosh.low(n.white());
  });
  for (double at : {0.1, 0.17, 0.26, 0.33, 0.42}) bubble(b, at, n.uniform(280, 650), 0.02, 0.3);
  finish(b, 0.0005, 0.06, mix::nem_molotov);
  return b;
}

Buffer tesla() {
  Buffer b(R, 1.0);
  Noise n(0x7E51A);
  constexpr double charge = 0.55;
  // Charging: a buzzing chord (root, fifth, octave) rising steeply, its filter opening with it.
  Phasor a(R), c(R), d(R);
  Svf tone(R);
  b.add(0, charge + 0.02, [&](double t) {
    double u = std::min(t / charge, 1.0);
    double hz = 160 * std::pow(1800.0 / 160, std::pow(u, 1.3)) * (1 + 0.02 * std::sin(kTwoPi * 17 * t));
    double pa = a(hz), pc = c(hz * 1.5), pd = d(hz * 2.02);
    double s = 0.6 * saw(pa, a.step()) + 0.35 * square(pc, c.step()) + 0.25 * saw(pd, d.step());
    tone.set(900 + 7000 * u, 1.5);
    double env = ramp(t, 0.02) * (0.35 + 0.65 * u) * (1 - ramp(t - charge, 0.02));
    return 0.8 * env * tone.low(s);
  });
  scatter(
      n, 0, charge, [&](double t) { return 30 + 300 * t / charge; },
      [&](double t) { tick(b, n, t, n.log_uniform(3000, 8000), 1.2, 0.0008, 0.5 * (0.3 + t / charge)); });
  // The discharge: a crack and a falling zap, then the air sizzling.
  Svf crack(R), sizzle(R);
  crack.set(800, 0.7);
  sizzle.set(4000, 0.7);
  Phasor zap(R);
  Wander gate(0x7E51B, R, 60);
  b.add(charge, b.seconds() - charge, [&](double t) {
    double w = n.white();
    double s = 1.2 * decay(t, 0.04) * crack.high(w);
    double pz = zap(220 + 3000 * decay(t, 0.03));
    s += 0.8 * decay(t, 0.12) * saw(pz, zap.step());
    s += 0.5 * decay(t, 0.18) * std::max(0.0, gate()) * sizzle.high(w);
    return s;
  });
  finish(b, 0.002, 0.1, mix::tesla);
  return b;
}

Buffer die_1() {
  // "Uuuoaargh": long, low, sliding down, the throat rasping.
  return groan({.length = 1.5,
                .f0_from = 98,
                .f0_to = 72,
                .vibrato_hz = 4.5,
                .vibrato_depth = 0.05,
                .wobble_depth = 0.06,
                .undertone = 0.35,
                .roughness = 0.45,
                .from = {{350, 800, 2400, 3300}},
                .to = {{700, 1150, 2500, 3400}},
                .attack = 0.12,
                .release = 0.4,
                .seed = 0xD1E1});
}

Buffer die_2() {
  // "Hyaagh": shorter, higher, its pitch breaking downwards, the vowel opening to a flat "a".
  return groan({.length = 1.0,
                .f0_from = 135,
                .f0_to = 70,
                .vibrato_hz = 6,
                .vibrato_depth = 0.03,
                .wobble_depth = 0.08,
                .undertone = 0.5,
                .roughness = 0.6,
                .from = {{750, 1250, 2500, 3500}},
                .to = {{650, 1700, 2600, 3600}},
                .attack = 0.04,
                .release = 0.3,
                .seed = 0xD1E2});
}

Buffer die_acid() {
  Buffer b(R, 1.9);
  Noise n(0xAC1D1E);
  auto env = [](double t) { return ramp(t, 0.03) * (1 - ramp(t - 0.5, 1.4)); };
  // Frying: a dense hail of tiny pops over a hiss.
  scatter(
      n, 0, 1.9, [&](double t) { return 700 * env(t); },
      [&](double t) {
        tick(b, n, t, n.log_uniform(2000, 8000), 1.5, n.uniform(0.0002, 0.0008),
             n.uniform(0.6, 2.2) * env(t));
      });
  Svf hiss(R);
  hiss.set(5000, 0.7);
  b.add(0, 1.9, [&](double t) { return 0.3 * env(t) * hiss.high(n.white()); });
  // The body going: big low bubbles and a sinking, gurgling tone.
  scatter(
      n, 0.05, 1.6, [&](double t) { return 12 * env(t); },
      [&](double t) { bubble(b, t, n.uniform(140, 420), n.uniform(0.03, 0.07), 0.35 * env(t)); });
  Phasor sink(R);
  Svf low(R);
  low.set(400, 0.7);
  b.add(0.05, 1.5, [&](double t) {
    double gurgle = 0.5 + 0.5 * std::sin(kTwoPi * 9 * t);
    return 0.15 * ramp(t, 0.1) * (1 - ramp(t - 0.8, 0.7)) * gurgle *
           low.low(sine(sink(70 + 150 * decay(t, 0.5))));
  });
  finish(b, 0.001, 0.1, mix::groan);
  return b;
}

Buffer glass_explosion() {
  Buffer b(R, 1.0);
  Noise n(0x61A55);
  shatter(b, n, 0, 70, 1);
  finish(b, 0.0005, 0.2, mix::glass_explosion);
  return b;
}

Buffer level_complete() {
  Buffer b(R, 2.1);
  // C major: a triplet run up the triad, a call, and the high C held over the full chord.
  constexpr double C4 = 60, E4 = 64, G4 = 67, C5 = 72, E5 = 76, G5 = 79, C6 = 84;
  struct Note {
    double at, length, note, gain;
  };
  constexpr double held = 0.81;
  constexpr std::array<Note, 12> notes{{{0.000, 0.09, G4, 0.5},
                                        {0.105, 0.09, C5, 0.5},
                                        {0.210, 0.09, E5, 0.5},
                                        {0.315, 0.25, G5, 0.55},
                                        {0.600, 0.10, E5, 0.45},
                                        {0.705, 0.10, G5, 0.5},
                                        {held, 1.0, C6, 0.6},
                                        {held, 1.0, C4, 0.25},
                                        {held, 1.0, E4, 0.25},
                                        {held, 1.0, G4, 0.25},
                                        {held, 1.0, C5, 0.25},
                                        {held, 1.0, C4 - 12, 0.3}}};
  for (const Note& x : notes) brass(b, x.at, x.length, midi_hz(x.note), x.gain);
  Noise n(0xFA7E);
  Svf skin(R);
  skin.set(500, 0.7);
  b.add(held, 1.2, [&](double t) {
    return ramp(t, 0.001) *
           (0.5 * decay(t, 0.5) * sine(midi_hz(C4 - 24) * t) + 0.3 * decay(t, 0.05) * skin.low(n.white()));
  });
  double sparkle = held + 0.04;
  for (double note : {C6 + 12, E5 + 24, G5 + 24, C6 + 24}) {
    glock(b, sparkle, midi_hz(note), 0.12);
    sparkle += 0.1;
  }
  finish(b, 0.001, 0.3, mix::level_complete);
  return b;
}

Buffer acid() {
  Buffer b(R, 1.6);
  Noise n(0xAC1D);
  // The plop of what fell in, then the liquid fizzing and bubbling as it eats it.
  Svf plop(R);
  b.add(0, 0.3, [&](double t) {
    plop.set(300 + 900 * decay(t, 0.05), 0.8);
    return 0.9 * ramp(t, 0.001) * decay(t, 0.05) * plop.low(n.white());
  });
  bubble(b, 0.01, 260, 0.05, 0.6);
  auto env = [](double t) { return ramp(t, 0.06) * (1 - ramp(t - 0.3, 1.3)); };
  scatter(
      n, 0, 1.6, [&](double t) { return 700 * env(t); },
      [&](double t) {
        tick(b, n, t, n.log_uniform(3000, 9000), 1.5, n.uniform(0.0002, 0.0007),
             n.uniform(0.4, 1.4) * env(t));
      });
  Svf hiss(R);
  hiss.set(5000, 0.7);
  b.add(0, 1.6, [&](double t) { return 0.15 * env(t) * hiss.high(n.white()); });
  scatter(
      n, 0.05, 1.5, [&](double t) { return 22 * env(t); },
      [&](double t) {
        bubble(b, t, n.log_uniform(500, 1600), n.uniform(0.012, 0.035), n.uniform(0.15, 0.4) * env(t));
      });
  finish(b, 0.001, 0.1, mix::acid);
  return b;
}

}  // namespace sound_gen
