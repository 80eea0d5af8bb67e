#include "level/coin_counter.hpp"

#include <algorithm>
#include <cmath>

namespace zorbelin {

int CoinCounter::shown(int stored, double dt) {
  if (!started_) {
    started_ = true;
    from_ = shown_ = to_ = stored;
    t_ = kSeconds;
    return stored;
  }
  if (stored != to_) {
    from_ = shown_;
    to_ = stored;
    t_ = 0;
  }
  t_ = std::min(kSeconds, t_ + std::max(0.0, dt));
  double p = t_ / kSeconds;
  double eased = 1 - (1 - p) * (1 - p) * (1 - p);
  shown_ = t_ >= kSeconds ? to_ : from_ + (to_ - from_) * eased;
  // Rounded towards where it started, so the target shows only once the count is over.
  return static_cast<int>(to_ >= from_ ? std::floor(shown_) : std::ceil(shown_));
}

}  // namespace zorbelin
