// Shows only the changed parts of a frame. Where the window is drawn by software GL on X11 and the
// driver can copy part of the back buffer to the window (GLX_MESA_copy_sub_buffer), a frame paints
// what changed into the back buffer and shows just that: the back buffer is never swapped, so it
// always holds the picture on screen. Elsewhere (a GPU, Wayland, a phone) every frame is painted whole
// and swapped as usual.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

namespace engine {

class PartialPresent {
 public:
  // Null where parts cannot be shown, or where a GPU paints a whole frame for less than that costs.
  static std::unique_ptr<PartialPresent> open(SDL_Window* window, SDL_Renderer* renderer);
  virtual ~PartialPresent() = default;
  // Runs what was drawn and shows `rects` (pixels, from the top left) of the back buffer, which keeps
  // its picture; `width` x `height` is the picture's size, in pixels. False, showing nothing, where the
  // window is not that size (the display server has resized it and the renderer has not heard yet, as
  // when it goes full screen): the caller then swaps the frame whole, which shows it at any size.
  virtual bool show(SDL_Renderer* renderer, const std::vector<SDL_Rect>& rects, int width, int height) = 0;
};

}  // namespace engine
