// How the game plugs into the engine's application: the level chosen on the command line, and what
// the game adds to a run's report.
#pragma once

#include "platform/app/app.hpp"

namespace zorbelin {

engine::GameHooks game_hooks();

}  // namespace zorbelin
