#include "dsp.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sound_gen {

double blep(double phase, double dt) {
  if (dt <= 0) return 0;
  if (phase < dt) {
    double x = phase / dt;
    return x + x - x * x - 1;
  }
  if (phase > 1 - dt) {
    double x = (phase - 1) / dt;
    return x * x + x + x + 1;
  }
  return 0;
}

double bell(double t, double length, double peak) {
  if (t <= 0 || t >= length) return 0;
  double top = peak * length;
  if (t < top) return ramp(t, top);
  return 1 - ramp(t - top, length - top);
}

namespace {

void remove_mean(Buffer& b) {
  double mean = 0;
  for (double s : b.samples) mean += s;
  mean /= static_cast<double>(b.size());
  for (double& s : b.samples) s -= mean;
}

// Scales `x` down to peak at kPeak wherever it goes past it. The gain each sample needs is held for
// `reach` either side and averaged over the same width, so it is all the way down when the peak
// arrives. It lets go over about 20 ms: any faster and the gain would follow the waveform of a low
// tone and distort it; any slower and a crackle caught at every spark would be turned down throughout.
void limit(std::vector<double>& x, int rate) {
  std::size_t n = x.size();
  std::vector<double> need(n, 1.0);
  bool over = false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::abs(x[i]) > kPeak) {
      need[i] = kPeak / std::abs(x[i]);
      over = true;
    }
  if (!over) return;
  auto reach = static_cast<std::size_t>(std::lround(0.001 * rate));
  std::vector<double> held(n);
  for (std::size_t i = 0; i < n; ++i) {
    auto lo = static_cast<std::ptrdiff_t>(i > reach ? i - reach : 0);
    auto hi = static_cast<std::ptrdiff_t>(std::min(n, i + reach + 1));
    held[i] = *std::min_element(need.begin() + lo, need.begin() + hi);
  }
  double let_go = 1 - std::exp(-1 / (0.02 * rate));
  double gain = 1;
  for (std::size_t i = 0; i < n; ++i) {
    // Past either end the edge's own need carries on: a peak near the edge is still fully caught.
    double sum = 0;
    for (std::size_t k = i; k < i + 2 * reach + 1; ++k)
      sum += held[std::clamp(k, reach, n + reach - 1) - reach];
    double smooth = sum / static_cast<double>(2 * reach + 1);
    gain = std::min(smooth, gain + (1 - gain) * let_go);
    x[i] *= gain;
  }
}

void normalise(Buffer& b) {
  double peak = 0;
  for (double s : b.samples) peak = std::max(peak, std::abs(s));
  if (peak > 0)
    for (double& s : b.samples) s *= kPeak / peak;
}

}  // namespace

double loudness_db(const Buffer& b) {
  auto window = std::min(b.size(), static_cast<std::size_t>(std::lround(0.05 * b.rate)));
  if (window == 0) return -240;
  double sum = 0, loudest = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    sum += b[i] * b[i];
    if (i >= window) sum -= b[i - window] * b[i - window];
    if (i + 1 >= window) loudest = std::max(loudest, sum);
  }
  return 10 * std::log10(std::max(loudest / static_cast<double>(window), 1e-24));
}

void finish(Buffer& b, double fade_in, double fade_out, double loudness) {
  if (b.samples.empty()) return;
  // A one-pole DC blocker near 10 Hz, then whatever offset is left: a boom's first swing is one-sided.
  double r = 1 - kTwoPi * 10 / b.rate;
  double prev_x = 0, prev_y = 0;
  for (double& s : b.samples) {
    double y = s - prev_x + r * prev_y;
    prev_x = s;
    prev_y = s = y;
  }
  remove_mean(b);

  auto n = b.size();
  auto in = std::min(n, static_cast<std::size_t>(fade_in * b.rate));
  auto out = std::min(n, static_cast<std::size_t>(fade_out * b.rate));
  for (std::size_t i = 0; i < in; ++i) b[i] *= ramp(static_cast<double>(i), static_cast<double>(in));
  for (std::size_t i = 0; i < out; ++i)
    b[n - 1 - i] *= ramp(static_cast<double>(i), static_cast<double>(out));

  // Limiting takes a little of the loudest window's level as well as the peaks', so the gain is found
  // by a few rounds of trying.
  const std::vector<double> raw = b.samples;
  double gain = std::pow(10.0, (loudness - loudness_db(b)) / 20);
  for (int round = 0; round < 8; ++round) {
    for (std::size_t i = 0; i < n; ++i) b[i] = gain * raw[i];
    limit(b.samples, b.rate);
    double short_by = loudness - loudness_db(b);
    if (std::abs(short_by) < 0.01) break;
    gain *= std::pow(10.0, short_by / 20);
  }
}

void finish_loop(Buffer& b) {
  if (b.samples.empty()) return;
  remove_mean(b);
  normalise(b);
}

}  // namespace sound_gen
