// The menu scene's level select. What outlives a scene load lives in its statics: the level the
// level scene plays next.
#pragma once

#include "platform/render/sprite.hpp"

namespace zorbelin {

struct LevelController {
  // The level the level scene plays; set by a level button (and by --level on the command line).
  static inline int levelCurrent = 1;

  // The shop's level-bar colours. The level select's scene sets them; the level scene's shop reads them
  // from here, so a level started straight from the command line gets the same art.
  static inline engine::Sprite bar_green{"ui/bar_green.svg"};
  static inline engine::Sprite bar_yellow{"ui/bar_yellow.svg"};
  static inline engine::Sprite bar_gray{"ui/bar_gray.svg"};
};

}  // namespace zorbelin
