// The wall-clock time the outside services see (advert spacing, reminder times, analytics stamps).
// In a window it is the real time; headless it is a virtual clock that starts at a fixed moment
// (--now) and moves exactly with the frames, so that a run's service times are the same every time.
#pragma once

#include <optional>
#include <string>

namespace engine {

class WallClock {
 public:
  // Seconds since 1970-01-01 00:00 UTC.
  static double now();

  // Headless: time stands at `start` and moves only by advance().
  static void use_virtual(double start);
  // A window: the system's real time (the default).
  static void use_real();
  static bool is_virtual();
  // Called once per headless frame with its length.
  static void advance(double seconds);

  // "2026-12-24T18:30:00Z" (or without the Z, or with a date only), or plain seconds since 1970.
  static std::optional<double> parse(const std::string& text);
  static std::string format(double seconds);  // "2026-12-24T18:30:00Z"

  // Where a headless run's clock starts unless --now says otherwise.
  static constexpr const char* kDefaultVirtualStart = "2026-01-01T09:00:00Z";
};

}  // namespace engine
