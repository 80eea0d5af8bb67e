// What the display server shows in a window: its pixels as the player sees them, rather than the
// renderer's back buffer.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace render_test {

// The window's top-left `width` x `height` pixels as RGBA32 words (R in the low byte, alpha 255); empty
// where the window is not on X11 or cannot be read.
std::vector<std::uint32_t> window_pixels(SDL_Window* window, int width, int height);

// An X server of this test's own (Xvfb on a free display number), so that no other test's window
// covers the one this test reads; DISPLAY points at it while this lives. Not ok() without Xvfb.
class PrivateXServer {
 public:
  PrivateXServer();
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_, old_display_;
  bool had_display_ = false;
  // A connection of the test's own, held while it runs: the server ends when its last client goes,
  // which is this one, at the latest when the test's process ends, however it ends.
  ::_XDisplay* holder_ = nullptr;
};

}  // namespace render_test
