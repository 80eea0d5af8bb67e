// The menu scene's level select: builds the grid of level buttons on its pages, with each level's
// face and stars, and the progress header. What outlives a scene load lives in its statics: the level
// the level scene plays next.
#pragma once

#include <vector>

#include "level/coin_counter.hpp"
#include "platform/data/prefab.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/render/sprite.hpp"
#include "platform/ui/label.hpp"

namespace zorbelin {

class ButtonLevelElement;

class LevelController : public engine::Behaviour {
 public:
  static inline engine::Ref<LevelController> instance;
  // The highest level the player may start, as the grid was last built.
  static inline int level_unlock = 1;
  // The level the level scene plays; set by a level button (and by --level on the command line).
  static inline int levelCurrent = 1;

  // The shop's level-bar colours. The level select's scene sets them; the level scene's shop reads them
  // from here, so a level started straight from the command line gets the same art.
  static inline engine::Sprite bar_green{"ui/bar_green.svg"};
  static inline engine::Sprite bar_yellow{"ui/bar_yellow.svg"};
  static inline engine::Sprite bar_gray{"ui/bar_gray.svg"};

  engine::Prefab prf_level;
  std::vector<engine::Ref<engine::GameObject>> lst_page;
  engine::Sprite spr_level_complete, spr_level_unlock, spr_level_lock;
  engine::Ref<engine::Label> txt_mode_level;
  engine::Sprite spr_green, spr_yellow, spr_gray;
  engine::Ref<engine::Label> txt_coin;

  void on_created() override;
  void on_start() override;
  void on_frame() override;

  // The grid's buttons, level 1 first (empty until the grid is built).
  const std::vector<engine::Ref<ButtonLevelElement>>& buttons() const { return buttons_; }

 private:
  void BuildGrid();
  std::vector<engine::Ref<ButtonLevelElement>> buttons_;
  CoinCounter coins_shown_;
};

}  // namespace zorbelin
