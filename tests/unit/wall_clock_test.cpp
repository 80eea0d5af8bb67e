/*
 * Checks how the clock's text form turns into seconds since 1970 and back, and that advancing it
 * changes the time only while it is virtual.
 */
#include "platform/time/wall_clock.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using engine::WallClock;

TEST(WallClock, ReadsTheTimesTheCommandLineTakes) {
  struct Case {
    const char* text;
    // Empty means the text is refused, which has to stay distinct from 0, the valid answer for the
    // first case.
    std::optional<double> seconds;
  };
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2026-12-24T18:30:05Z", 1798137005},
      {"2026-12-24T18:30:05", 1798137005},
      {"2024-02-29", 1709164800},  // a leap day
      {"1798137005", 1798137005},
      {"2026-13-01", std::nullopt},
      {"2026-12-24T25:00:00Z", std::nullopt},
      {"tomorrow", std::nullopt},
      {"", std::nullopt},
      {"-5", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WallClock::parse(c.text), c.seconds);
  }
  EXPECT_EQ(WallClock::format(1798137005), "2026-12-24T18:30:05Z");
}

TEST(WallClock, AVirtualClockMovesOnlyWithTheFrames) {
  WallClock::use_virtual(1000);
  EXPECT_DOUBLE_EQ(WallClock::now(), 1000);
  // Sixty additions of 1/60, which has no exact binary form, reach one second only within
  // rounding, hence the tolerance.
  for (int i = 0; i < 60; ++i) WallClock::advance(1.0 / 60);
  EXPECT_NEAR(WallClock::now(), 1001, 1e-9);
  WallClock::use_real();
  EXPECT_GT(WallClock::now(), 1.7e9) << "back on the system's time";
  WallClock::advance(100);
  EXPECT_LT(WallClock::now(), 1.9e9) << "a real clock is not moved by frames";
}

}  // namespace
