/*
 * Supplies seconds since 1970 from the system clock or from a virtual value that only advance()
 * moves, and converts them to and from UTC text. The mode and the virtual time are shared by the
 * whole process; advance() does nothing in real mode.
 */
#include "platform/time/wall_clock.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {
bool g_virtual = false;
double g_virtual_now = 0;

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long long days_from_civil(int y, unsigned m, unsigned d) {
  // January and February count towards the previous year, which puts the leap day at the year's
  // end. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 -
  // 719468 gives day 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}
}  // namespace

double WallClock::now() {
  if (g_virtual) return g_virtual_now;
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void WallClock::use_virtual(double start) {
  g_virtual = true;
  g_virtual_now = start;
}
void WallClock::use_real() { g_virtual = false; }
bool WallClock::is_virtual() { return g_virtual; }
void WallClock::advance(double seconds) {
  if (g_virtual) g_virtual_now += seconds;
}

std::optional<double> WallClock::parse(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  int n = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
  bool date_only = n == 3 && text.size() == 10;
  // The length checks reject shortened fields, which sscanf alone would accept.
  bool full = (n == 6 && text.size() == 19) || (n == 7 && tail == 'Z' && text.size() == 20);
  if (date_only || full) {
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0)
      return std::nullopt;
    return static_cast<double>(days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
                               h * 3600 + mi * 60 + s);
  }
  // Plain seconds since 1970.
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The whole text must be a number, finite and not negative.
  if (!text.empty() && end && *end == '\0' && std::isfinite(v) && v >= 0) return v;
  return std::nullopt;
}

std::string WallClock::format(double seconds) {
  // Rounds down before 1970 as well: -0.5 becomes -1, where a plain cast would give 0.
  std::time_t t = static_cast<std::time_t>(std::floor(seconds));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace engine
