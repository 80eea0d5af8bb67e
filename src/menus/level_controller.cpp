/*
 * The grid is built once, in on_start, from the progress saved in Prefs; afterwards on_frame only
 * keeps the coin label counting. Each level gets a copy of the button prefab on one of three
 * pages, and comparing its number with level_unlock and the last level that can open decides its
 * face, its stars and whether it takes clicks. Progress saved later shows only when the grid is
 * built again.
 */
#include "menus/level_controller.hpp"

#include <string>

#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/visibility.hpp"
#include "menus/button_level_element.hpp"
#include "menus/home_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/grid_layout.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;
using engine::Ref;

ZB_REGISTER(LevelController) {
  f.field("prf_level", &LevelController::prf_level);
  f.field("lst_page", &LevelController::lst_page);
  f.field("spr_level_complete", &LevelController::spr_level_complete);
  f.field("spr_level_unlock", &LevelController::spr_level_unlock);
  f.field("spr_level_lock", &LevelController::spr_level_lock);
  f.field("txt_mode_level", &LevelController::txt_mode_level);
  f.field("spr_green", &LevelController::spr_green);
  f.field("spr_yellow", &LevelController::spr_yellow);
  f.field("spr_gray", &LevelController::spr_gray);
  f.field("txt_coin", &LevelController::txt_coin);
}

namespace {

// Shows the first `count` children of `parent`; the others keep what the template gave them.
void show_first_children(GameObject* parent, int count) {
  // The count may exceed the children there are; the loop stops at the last one.
  if (!parent) return;
  for (int k = 0; k < count && k < static_cast<int>(parent->child_count()); ++k)
    parent->child(static_cast<std::size_t>(k))->set_active(true);
}

}  // namespace

void LevelController::on_created() {
  instance = Ref<LevelController>(*this);
  // A sprite left unset in the scene keeps the static default, so the shop's bars have art either
  // way.
  if (spr_green) bar_green = spr_green;
  if (spr_yellow) bar_yellow = spr_yellow;
  if (spr_gray) bar_gray = spr_gray;
}

void LevelController::on_start() {
  BuildGrid();
}

void LevelController::on_frame() {
  if (txt_coin)
    txt_coin->text = std::to_string(
        coins_shown_.shown(Prefs::get(GameStatic::str_coin, 0), world().clock().unscaled_delta_time()));
}

// Meant to run once per scene: clearing buttons_ drops the references, not the copies already
// placed on the pages.
void LevelController::BuildGrid() {
  // 1.
  level_unlock = Prefs::get(GameStatic::str_level_unlock, 1);
  // 2. The shop stays out of reach until level 5's shop tutorial has begun.
  if (level_unlock <= 5 && Prefs::get(keys::tutorial(5), 0) == 0)
    if (HomeController* home = HomeController::instance.get()) set_shown(home->btnShop, false);
  // 3.
  if (txt_mode_level)
    txt_mode_level->text =
        "SPRING (" + std::to_string(level_unlock) + "/" + std::to_string(GameStatic::total_level) + ")";
  // 4.
  buttons_.clear();
  // Without a prefab the header is still filled in, and buttons() stays empty.
  if (!prf_level) return;
  // Rounded up so that three pages hold every level: 100 levels give 34 a page, so level 34 falls
  // on page 0, level 35 on page 1 and level 69 on page 2, which holds the remaining 32.
  const int per_page = (GameStatic::total_level + 2) / 3;
  for (int i = 1; i <= GameStatic::total_level; ++i) {
    std::size_t page = static_cast<std::size_t>((i - 1) / per_page);
    GameObject* container = page < lst_page.size() ? lst_page[page].get() : nullptr;
    GameObject& copy = engine::instantiate(prf_level, container);
    copy.transform().set_local_scale({1, 1, 1});
    // "level_7": a name a script or a test can click by path.
    copy.set_name("level_" + std::to_string(i));
    ButtonLevelElement* element = copy.get_component<ButtonLevelElement>();
    // A copy without the component stays on its page but is not listed, so index i - 1 is level i
    // only while the prefab carries it.
    if (!element) continue;
    buttons_.push_back(Ref<ButtonLevelElement>(*element));
    if (element->txt_level) element->txt_level->text = std::to_string(i);
    element->level = i;
    // Only a stored 1 counts as done, which keeps the sum of both missions within 0 to 2.
    const int m1 = Prefs::get(keys::mission_1(i), 0) == 1 ? 1 : 0;
    const int m2 = Prefs::get(keys::mission_2(i), 0) == 1 ? 1 : 0;
    engine::Button* button = copy.get_component<engine::Button>();
    auto face = [&](const engine::Sprite& s) {
      if (element->img_button_level) element->img_button_level->sprite = s;
    };
    if (i < level_unlock) {
      face(spr_level_complete);
      // Passing the level is worth one star and each mission one more: with one mission done, two
      // stars show. The current level, not yet passed, gets the mission stars alone.
      show_first_children(element->starOn.get(), m1 + m2 + 1);
    } else if (i == level_unlock && i <= GameStatic::total_level_open_max) {
      face(spr_level_unlock);
      show_first_children(element->starOn.get(), m1 + m2);
    } else if (i > GameStatic::total_level_open_max) {
      // Levels past the last that can ever open (i >= level_unlock here): "coming soon".
      if (button) button->interactable = false;
      face(spr_level_lock);
      // Swaps the first three children for the fourth; the menu report recognises a "coming soon"
      // level by that fourth child being active.
      for (std::size_t k = 0; k < 3 && k < copy.child_count(); ++k) copy.child(k)->set_active(false);
      if (copy.child_count() > 3) copy.child(3)->set_active(true);
    } else {
      if (button) button->interactable = false;
      face(spr_level_lock);
    }
  }
  // Arranged last, when each page has all its buttons.
  for (auto& page : lst_page)
    if (page)
      if (auto* grid = page->get_component<engine::GridLayout>()) grid->arrange();
}

}  // namespace zorbelin
