#include "window_pixels.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace render_test {

std::vector<std::uint32_t> window_pixels(SDL_Window* window, int width, int height) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return {};
  Display* display = wm.info.x11.display;
  // Everything sent so far (the frame's copy into the window) is done before the window is read.
  XSync(display, False);
  XImage* image = XGetImage(display, wm.info.x11.window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      out[static_cast<std::size_t>(y) * width + x] = r | (g << 8) | (b << 16) | 0xFF000000u;
    }
  XDestroyImage(image);
  return out;
}

}  // namespace render_test

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace render_test {

PrivateXServer::PrivateXServer() {
  int fds[2];
  if (pipe(fds) != 0) return;
  // Xvfb writes the number it took to this pipe once it accepts clients.
  std::string fd = std::to_string(fds[1]);
  // Larger than the windows the tests open, as a player's screen is: a window may grow.
  // -terminate: the server ends once it has no client left (see holder_), so that a test that dies
  // leaves no server behind.
  const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",    "0",
                        "1920x1080x24", "-nolisten",  "tcp",      "-terminate", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // Nor the test's output: a server outliving a test that died must not hold its pipe open.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(fds[0]);
    return;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return;
  if (const char* old = std::getenv("DISPLAY")) {
    had_display_ = true;
    old_display_ = old;
  }
  holder_ = XOpenDisplay((":" + number).c_str());
  if (!holder_) return;
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);
}

PrivateXServer::~PrivateXServer() {
  if (had_display_)
    setenv("DISPLAY", old_display_.c_str(), 1);
  else if (ok())
    unsetenv("DISPLAY");
  if (holder_) XCloseDisplay(holder_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace render_test
