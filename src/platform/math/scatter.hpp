// A small deterministic number stream for the look of things (particles, sparks, flicker): seeded from
// where and when something starts, so that a headless replay scatters exactly the same way.
#pragma once

#include <cstdint>

namespace engine {

// splitmix64
class Scatter {
 public:
  explicit Scatter(std::uint64_t seed) : s_(seed) {}
  float next() {  // 0..1
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
  }
  float signed_next() { return next() * 2 - 1; }  // -1..1

 private:
  std::uint64_t s_;
};

}  // namespace engine
