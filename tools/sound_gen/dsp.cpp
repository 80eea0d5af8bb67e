#include "dsp.hpp"

#include <algorithm>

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

void normalise(Buffer& b) {
  double peak = 0;
  for (double s : b.samples) peak = std::max(peak, std::abs(s));
  if (peak > 0)
    for (double& s : b.samples) s *= kPeak / peak;
}

}  // namespace

void finish(Buffer& b, double fade_in, double fade_out) {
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
  normalise(b);
}

void finish_loop(Buffer& b) {
  if (b.samples.empty()) return;
  remove_mean(b);
  normalise(b);
}

}  // namespace sound_gen
