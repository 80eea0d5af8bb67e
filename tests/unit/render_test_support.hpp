// Shared by the tests that open a real window (under Xvfb when there is no display).
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/display.hpp"
#include "platform/render/sdl_handles.hpp"

namespace render_test {

inline std::string art(const char* name) {
  return std::string(ZB_TEST_DIR) + "/data/render/" + name;
}

// A folder of this test's own, so that tests running side by side do not meet; removed afterwards.
class Scratch {
 public:
  Scratch() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("zb-") + info->test_suite_name() + "-" + info->name() + "-" + std::to_string(getpid());
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::filesystem::path file(const std::string& name) const { return dir_ / name; }

 private:
  std::filesystem::path dir_;
};

// While a window is open in a test, allocations are not checked for leaks: SDL's D-Bus connection and
// Mesa's GL driver (its set-up and the shaders it compiles on first use) keep memory until the
// process ends. The sanitizers' other checks still run.
class DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler disabler_;
#endif
};

inline std::unique_ptr<engine::Display> open_display(const engine::DisplaySettings& settings,
                                                     std::string& why) {
  return engine::Display::open(settings, why);
}

inline std::unique_ptr<engine::Display> open_display(int w, int h, std::string& why) {
  engine::DisplaySettings s;
  s.width = w;
  s.height = h;
  s.vsync = false;
  return open_display(s, why);
}

// Pixels of a saved PNG, read back through SDL_image.
class Picture {
 public:
  explicit Picture(const std::filesystem::path& file) {
    engine::SurfacePtr raw(IMG_Load(file.string().c_str()));
    if (raw) surface_.reset(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
  }
  bool ok() const { return surface_ != nullptr; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  SDL_Color at(int x, int y) const {
    const Uint8* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + 4 * x;
    return {p[0], p[1], p[2], p[3]};
  }

 private:
  engine::SurfacePtr surface_;
};

inline bool near(SDL_Color a, SDL_Color b, int tolerance = 24) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

inline std::string str(SDL_Color c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace render_test

// Opens a window of w x h screen points into `var`, or skips the test with the reason.
#define RENDER_OPEN_DISPLAY_OR_SKIP(var, w, h)                  \
  [[maybe_unused]] render_test::DriverAllocations var##_driver; \
  std::string var##_why;                                        \
  auto var = render_test::open_display(w, h, var##_why);        \
  if (!var) GTEST_SKIP() << "no display: " << var##_why
