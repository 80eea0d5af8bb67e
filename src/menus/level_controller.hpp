// The menu scene's level select. What outlives a scene load lives in its statics: the level the
// level scene plays next.
#pragma once

namespace zorbelin {

struct LevelController {
  // The level the level scene plays; set by a level button (and by --level on the command line).
  static inline int levelCurrent = 1;
};

}  // namespace zorbelin
