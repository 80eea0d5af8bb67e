/*
 * Connects the game to the engine's hooks: the number of levels, a way to choose and read the
 * current one, a report and an installer. The report gathers live state from the controller, the
 * mission objects and the saved keys into JSON. The installer sets up callbacks that run later,
 * when an object is shown or hidden or its text is wanted.
 */
#include "level/game_hooks.hpp"

#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/visibility.hpp"
#include "level/game_controller.hpp"
#include "menus/level_controller.hpp"
#include "menus/menu_report.hpp"
#include "menus/shop_report.hpp"
#include "missions/level_mission.hpp"
#include "missions/mission_entiti.hpp"
#include "missions/mission_table.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/backdrop.hpp"
#include "platform/ui/label.hpp"

namespace zorbelin {

namespace {

// Adds its keys to r. The shop and menu parts are asked for on every call, while the rest needs a
// GameController, so a reader must expect keys such as result or missions to be absent outside a
// level.
void add_report(engine::World& w, engine::Json& r) {
  add_shop_report(w, r);
  add_menu_report(w, r);
  GameController* gc = GameController::instance.get();
  if (!gc) return;
  // The win panel is looked at first, so with both panels up the result would be win.
  r["result"] = shown(gc->pn_win) ? "win" : shown(gc->pn_lose) ? "lose" : "none";
  r["mode"] = GameController::mode_gameplay == PAUSE ? "PAUSE" : "PLAY";
  r["counters"] = engine::Json{{"bullet", gc->number_bullet_current},
                               {"grenade", gc->number_grenades_current},
                               {"molotov", gc->number_molotov_current},
                               {"tesla", gc->number_tesla_current}};
  if (MissionEntiti* m = MissionEntiti::instance.get()) {
    r["stats"] = engine::Json{{"deaths_headshot", m->deaths_headshot},
                              {"deaths_acid", m->deaths_acid},
                              {"deaths_fire", m->deaths_fire},
                              {"deaths_grenades", m->deaths_grenades},
                              {"deaths_tesla", m->deaths_tesla},
                              {"deaths_electricity", m->deaths_electricity},
                              {"number_use_bullets", m->number_use_bullets},
                              {"number_use_tesla", m->number_use_tesla},
                              {"number_use_grenades", m->number_use_grenades},
                              {"number_use_molotov", m->number_use_molotov},
                              {"robot_deaths_fire", m->robot_deaths_fire},
                              {"deaths_gear", m->deaths_gear}};
  }
  // The level's two missions: their text, their kind, and whether this attempt completed them and the
  // store holds them as done.
  LevelMission* checker = nullptr;
  // The first LevelMission found is kept, as the inner test stops a later object from replacing
  // it.
  w.visit([&](engine::GameObject& o) {
    if (!checker) checker = o.get_component<LevelMission>();
    return !checker;
  });
  // With no checker, or no table for its level, the missions key is left out rather than given as
  // an empty list.
  if (const LevelMissions* table = checker ? MissionsOfLevel(checker->level()) : nullptr) {
    engine::Json list = engine::Json::array();
    for (int number : {1, 2}) {
      const Mission& m = number == 1 ? table->first : table->second;
      const std::string& text = number == 1 ? checker->str_mission_1 : checker->str_mission_2;
      // Builds the same key that mission_done reads in the controller: the mission's prefix
      // followed by the level number.
      const std::string key =
          (number == 1 ? GameStatic::str_prefab_mission_1 : GameStatic::str_prefab_mission_2) +
          std::to_string(GameController::level_current);
      list.push_back(engine::Json{{"number", number},
                                  {"text", text},
                                  {"kind", m.condition.won ? "won" : "play"},
                                  {"condition", m.condition.Describe()},
                                  {"completed", checker->completed_now(number)},
                                  {"saved", Prefs::get(key, 0) == 1}});
    }
    r["missions"] = std::move(list);
  }
}

void install(engine::World& world) {
  // Panels showing and hiding are what a level's story is told by: the screens and panels named
  // "pn_…", and anything else that dims the screen behind it (the rate prompt, an advert's card).
  world.set_activation_observer([&world](engine::GameObject& o, bool active) {
    // Searching at position 0 only makes this a prefix test: pn_win matches, while old_pn_win does
    // not.
    if (o.name().rfind("pn_", 0) == 0 || o.get_component<engine::Backdrop>())
      world.emit("panel", engine::Json{{"name", o.name()}, {"shown", active}});
  });
  // Hands out the address of the label's own text, not a copy, so the pointer is good only as long
  // as the label lives. An object without a label gives null.
  engine::set_text_of([](const engine::GameObject& o) -> const std::string* {
    auto* l = o.get_component<engine::Label>();
    return l ? &l->text : nullptr;
  });
}

}  // namespace

engine::GameHooks game_hooks() {
  engine::GameHooks hooks;
  hooks.level_count = GameStatic::total_level;
  hooks.set_level = [](int level) { LevelController::levelCurrent = level; };
  // While a controller exists this gives the level it is playing, even if set_level has already
  // chosen another.
  hooks.current_level = [] {
    return GameController::instance ? GameController::level_current : LevelController::levelCurrent;
  };
  hooks.report = add_report;
  hooks.install = install;
  return hooks;
}

}  // namespace zorbelin
