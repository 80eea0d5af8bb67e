// The report's "shop" section: every item of the scene's shop with its saved level, the price it shows
// (null while hidden) and whether its buy button takes clicks.
#pragma once

#include "platform/object/event_log.hpp"

namespace engine {
class World;
}

namespace zorbelin {

void add_shop_report(engine::World& world, engine::Json& report);

}  // namespace zorbelin
