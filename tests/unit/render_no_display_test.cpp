// Asking for a window where there is no display: one clear line that points to --headless, exit
// status 2, no crash and no picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "render_test_support.hpp"

namespace {

struct Outcome {
  int status = -1;
  std::string output;
};

Outcome run(const std::string& command) {
  Outcome r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf;
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) r.output += buf.data();
  int s = pclose(p);
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
  return r;
}

TEST(RenderNoDisplay, ScreenshotWithoutDisplayIsOneLineAndStatusTwo) {
  render_test::Scratch scratch;
  auto shot = scratch.file("shot.png");
  struct Case {
    const char* what;
    const char* env;
    const char* reason;
  };
  const Case cases[] = {
      {"no DISPLAY", "", "DISPLAY is not set"},
      {"a DISPLAY nobody serves", "DISPLAY=:8973", "cannot connect to DISPLAY :8973"},
  };
  for (const Case& c : cases) {
    // A failed video start leaves SDL's D-Bus connection behind; a sanitizer build must not count it.
    Outcome r =
        run(std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 ") +
            c.env + " " + ZORBELIN_BIN + " --screenshot " + shot.string() + " --seconds 1 --prefs " +
            scratch.file("prefs.db").string());
    EXPECT_EQ(r.status, 2) << c.what << ": " << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.what << ": " << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(shot));
  }
}

}  // namespace
