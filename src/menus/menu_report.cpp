/*
 * Describes the menu as the player sees it, reading visibility, sprites and active children from
 * the live objects instead of working the states out again from the saved progress. It therefore
 * depends on how LevelController dresses its buttons, and a change to the faces or the child order
 * there has to be matched here.
 */
#include "menus/menu_report.hpp"

#include "core/visibility.hpp"
#include "core/vocabulary.hpp"
#include "menus/button_level_element.hpp"
#include "menus/folio_slider.hpp"
#include "menus/home_controller.hpp"
#include "menus/level_controller.hpp"
#include "platform/ui/button.hpp"

namespace zorbelin {

void add_menu_report(engine::World& w, engine::Json& r) {
  if (w.scene_name() != scenes::Menu) return;
  engine::Json menu = engine::Json::object();
  HomeController* home = HomeController::instance.get();
  LevelController* lc = LevelController::instance.get();
  if (home) {
    const char* panel = shown(home->pn_Shop)    ? "shop"
                        : shown(home->pn_Level) ? "level"
                        : shown(home->pn_Home)  ? "home"
                                                : "none";
    menu["panel"] = panel;
    menu["popup"] = shown(home->pn_quit)         ? engine::Json("quit")
                    : shown(home->pn_watchVideo) ? engine::Json("watchVideo")
                                                 : engine::Json(nullptr);
    menu["shop_button"] = shown(home->btnShop);
  }
  menu["hidePnLevel"] = HomeController::hidePnLevel;
  menu["level_unlock"] = LevelController::level_unlock;
  // With no level select the section still goes out, but without header, page and levels.
  if (!lc) {
    r["menu"] = std::move(menu);
    return;
  }
  menu["header"] = lc->txt_mode_level ? engine::Json(lc->txt_mode_level->text) : engine::Json(nullptr);
  FolioSlider* slider = nullptr;
  w.visit([&](engine::GameObject& o) {
    if (!slider) slider = o.get_component<FolioSlider>();
    // Returning false ends the walk at the first slider found.
    return !slider;
  });
  // Before the slider has started, its page number is only the initial 0, so null is reported.
  menu["page"] = slider && slider->started() ? engine::Json(slider->_currentPage) : engine::Json(nullptr);
  engine::Json levels = engine::Json::array();
  for (const auto& ref : lc->buttons()) {
    ButtonLevelElement* b = ref.get();
    if (!b) continue;
    const engine::Sprite face = b->img_button_level ? b->img_button_level->sprite : engine::Sprite();
    // Whatever matches neither of the first two faces is "locked", and that includes the "coming
    // soon" levels, which wear the same face.
    const char* state = face == lc->spr_level_complete ? "completed"
                        : face == lc->spr_level_unlock ? "current"
                                                       : "locked";
    // Counts the stars' own active flags, which stay set even when a parent is hidden; that is why
    // a "coming soon" level is reported with 0 below.
    int stars = 0;
    if (engine::GameObject* s = b->starOn.get())
      for (std::size_t k = 0; k < s->child_count(); ++k) stars += s->child(k)->active_self() ? 1 : 0;
    engine::GameObject& o = b->game_object();
    const bool soon = o.child_count() > 3 && o.child(3)->active_self();
    auto* button = o.get_component<engine::Button>();
    levels.push_back(engine::Json{{"level", b->level},
                                  {"state", state},
                                  {"stars", soon ? 0 : stars},
                                  {"interactable", button && button->interactable},
                                  {"soon", soon}});
  }
  menu["levels"] = std::move(levels);
  r["menu"] = std::move(menu);
}

}  // namespace zorbelin
