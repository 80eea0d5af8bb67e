// The menu scene's home screen. What outlives a scene load lives in its statics.
#pragma once

namespace zorbelin {

struct HomeController {
  // When true, the menu scene opens on the level select instead of the home screen.
  static inline bool hidePnLevel = false;
};

}  // namespace zorbelin
