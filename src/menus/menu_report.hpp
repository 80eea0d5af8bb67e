// The menu scene's section of a run's report: which screen is open, the header, the level select's
// page and every level button's state.
#pragma once

#include "platform/object/event_log.hpp"
#include "platform/object/world.hpp"

namespace zorbelin {

// Adds "menu" to the report while the menu scene runs; nothing otherwise.
void add_menu_report(engine::World& w, engine::Json& r);

}  // namespace zorbelin
