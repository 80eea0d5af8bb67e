// The application: command line, the saved progress, the first scene and the frame loop, in a window
// or headless.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/app/options.hpp"
#include "platform/app/report.hpp"

namespace engine {

class PrefStore;
class World;

// What the game tells the engine about itself.
struct GameHooks {
  std::string default_scene = "Level";  // started without --scene or --level
  std::string level_scene = "Game";     // started by --level N
  // --level N: the game remembers which level its level scene plays.
  std::function<void(int level)> set_level;
  // The level the report names.
  std::function<int()> current_level;
  ReportSections report;
  // Called once the world exists, before the first scene loads.
  std::function<void(World&)> install;
};

// Exit status: 0 done, 2 bad input (command line, data file, script, no display).
int run_app(int argc, char** argv, const GameHooks& hooks);

// Seconds the frame loop runs for when neither --seconds nor an `end` command stops it.
inline constexpr double kDefaultHeadlessSeconds = 10.0;
inline constexpr double kMaxHeadlessSeconds = 3600.0;

// The windowed loop (window_loop.cpp): opens the window, loads `scene` into it (the game's default
// scene if that fails), then runs until the window closes, or for options.seconds when taking a
// screenshot. The window comes first so that the scene is created knowing the window's shape.
int run_windowed(World& world, PrefStore& prefs, const AppOptions& options, const GameHooks& hooks,
                 const std::string& scene);

// Writes the report --report asks for (if any) of a run of `frames` frames, `time` seconds; false
// with a message when the file cannot be written.
bool write_report(World& world, const AppOptions& options, const GameHooks& hooks, double time,
                  long long frames);

// Loads `name` now; on a broken or missing scene file prints the message and returns false.
bool load_scene_reporting(World& world, const std::string& name);

}  // namespace engine
