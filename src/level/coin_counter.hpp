// The number a coin display shows: it follows the saved balance, but counts its way there over
// kSeconds (easing out) instead of jumping, up for a reward and down for a spend. A balance that moves
// again while it counts starts a new count from the number shown.
#pragma once

namespace zorbelin {

class CoinCounter {
 public:
  static constexpr double kSeconds = 0.5;

  // The number to show this frame for the saved balance `stored`, `dt` seconds after the last call.
  // The first call shows the balance as it is.
  int shown(int stored, double dt);

 private:
  bool started_ = false;
  double from_ = 0, shown_ = 0;
  int to_ = 0;
  double t_ = 0;
};

}  // namespace zorbelin
