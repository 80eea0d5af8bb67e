// The synthesis kit every sound is built from: seeded noise, oscillators, a filter that stays stable
// while its cutoff moves, envelopes and the final clean-up. Everything is a plain function of its
// inputs and its seed, so a build always writes the same bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace sound_gen {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Mono samples in -1..1 at a known rate.
struct Buffer {
  int rate = 44100;
  std::vector<double> samples;

  Buffer(int rate_hz, double seconds)
      : rate(rate_hz), samples(static_cast<std::size_t>(std::lround(seconds * rate_hz)), 0.0) {}
  std::size_t size() const { return samples.size(); }
  double seconds() const { return static_cast<double>(samples.size()) / rate; }
  double& operator[](std::size_t i) { return samples[i]; }
  double operator[](std::size_t i) const { return samples[i]; }

  // Calls f(t) for t from 0 until `length` seconds and adds the result from `start` seconds on; what
  // would fall past the end is dropped, or wraps around to the head when `wrap` (a seamless loop).
  template <class F>
  void add(double start, double length, F&& f, bool wrap = false) {
    auto first = static_cast<long long>(std::lround(start * rate));
    auto count = static_cast<long long>(std::lround(length * rate));
    auto n = static_cast<long long>(samples.size());
    for (long long k = 0; k < count; ++k) {
      long long i = first + k;
      if (wrap) {
        i %= n;
        if (i < 0) i += n;
      } else if (i < 0 || i >= n) {
        if (i >= n) break;
        continue;
      }
      samples[static_cast<std::size_t>(i)] += f(static_cast<double>(k) / rate);
    }
  }
};

// splitmix64: tiny, well mixed and identical on every platform, unlike std::*_distribution.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0..1
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
  // Spread evenly in pitch rather than in hertz.
  double log_uniform(double lo, double hi) { return lo * std::pow(hi / lo, unit()); }
  double white() { return 2 * unit() - 1; }
  bool chance(double p) { return unit() < p; }

 private:
  std::uint64_t state_;
};

// Zavalishin's trapezoidal state-variable filter: it stays stable and click-free when the cutoff moves
// every sample, which the sweeps of whooshes and zaps rely on.
class Svf {
 public:
  struct Out {
    double low, band, high;
    double band_unit;  // band-pass with 0 dB at the centre
  };
  explicit Svf(int rate) : rate_(rate) {}
  void set(double hz, double q) {
    hz = std::clamp(hz, 10.0, 0.45 * rate_);
    double g = std::tan(std::numbers::pi * hz / rate_);
    k_ = 1 / q;
    a1_ = 1 / (1 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  Out operator()(double x) {
    double v3 = x - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {v2, v1, x - k_ * v1 - v2, k_ * v1};
  }
  double low(double x) { return (*this)(x).low; }
  double high(double x) { return (*this)(x).high; }
  double band(double x) { return (*this)(x).band_unit; }

 private:
  int rate_;
  double k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
  double ic1_ = 0, ic2_ = 0;
};

// A one-pole smoother: slow random movement out of white noise (flicker, wobble, rumble texture).
class Smooth {
 public:
  Smooth(int rate, double hz) : a_(1 - std::exp(-kTwoPi * hz / rate)) {}
  double operator()(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_;
  double y_ = 0;
};

// Random wandering in -1..1 about `hz` times a second: cosine steps between random points. Bounded,
// unlike filtered noise, so it can drive a gain or a pitch directly.
class Wander {
 public:
  Wander(std::uint64_t seed, int rate, double hz) : noise_(seed), step_(hz / rate) {
    a_ = noise_.white();
    b_ = noise_.white();
  }
  double operator()() {
    double v = a_ + (b_ - a_) * (0.5 - 0.5 * std::cos(std::numbers::pi * pos_));
    pos_ += step_;
    if (pos_ >= 1) {
      pos_ -= 1;
      a_ = b_;
      b_ = noise_.white();
    }
    return v;
  }

 private:
  Noise noise_;
  double step_;
  double pos_ = 0;
  double a_, b_;
};

// Phase 0..1 that follows a moving frequency without jumps.
class Phasor {
 public:
  explicit Phasor(int rate, double start = 0) : rate_(rate), phase_(start) {}
  double operator()(double hz) {
    double p = phase_;
    dt_ = hz / rate_;
    phase_ += dt_;
    phase_ -= std::floor(phase_);
    return p;
  }
  double step() const { return dt_; }

 private:
  int rate_;
  double phase_;
  double dt_ = 0;
};

inline double sine(double phase) {
  return std::sin(kTwoPi * phase);
}

// Band-limited saw and square (polyBLEP), so that high zaps and buzzes do not alias into whistles.
double blep(double phase, double dt);
inline double saw(double phase, double dt) {
  return 2 * phase - 1 - blep(phase, dt);
}
inline double square(double phase, double dt) {
  double p2 = phase + 0.5 - std::floor(phase + 0.5);
  return (phase < 0.5 ? 1.0 : -1.0) + blep(phase, dt) - blep(p2, dt);
}

// Envelopes of time in seconds.
inline double decay(double t, double tau) {
  return std::exp(-t / tau);
}
inline double rise(double t, double tau) {
  return 1 - std::exp(-t / tau);
}
// 0 -> 1 over `length`, raised-cosine.
inline double ramp(double t, double length) {
  if (t <= 0) return 0;
  if (t >= length) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * t / length);
}
// 0 -> 1 -> 0 over `length`, peaking at `peak` (0..1 of the length).
double bell(double t, double length, double peak);

inline double soft_clip(double x, double drive) {
  return std::tanh(drive * x) / std::tanh(drive);
}

inline double midi_hz(double note) {
  return 440 * std::pow(2.0, (note - 69) / 12);
}

// How loud a short sound is heard: the RMS of its loudest 50 ms, in dBFS. The effects are mixed by it;
// their peaks say little, a shot being nearly all peak and a groan hardly any.
double loudness_db(const Buffer& b);

// Removes DC, fades the ends in and out (raised cosine) and brings loudness_db to `loudness` (dBFS).
// Peaks that the gain would push past -1 dBFS are limited rather than clipped: the gain dips smoothly
// over 2 ms around them and recovers over about 20 ms.
void finish(Buffer& b, double fade_in, double fade_out, double loudness);
// For a loop: no fades (its ends must join, not fall silent) and no filter, whose settling at the head
// would not match the tail. The music has nothing to be mixed against, so it simply peaks at -1 dBFS.
void finish_loop(Buffer& b);

constexpr double kPeak = 0.8912509381337456;  // -1 dBFS: the ceiling of every file

}  // namespace sound_gen
