// What the command line asks the application to do.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The smallest window the game opens or lets the player shrink it to, in screen points.
inline constexpr int kMinWindowWidth = 320, kMinWindowHeight = 180;

struct AppOptions {
  bool headless = false;
  std::string scene;                              // scene to start; empty: the game's default
  std::optional<int> level;                       // --level N
  std::string script;                             // --script FILE
  std::optional<double> seconds;                  // --seconds S: stop after S seconds of game time
  std::string report;                             // --report FILE, "-" for standard output
  std::string prefs;                              // --prefs FILE; empty: the user data folder
  std::vector<std::pair<std::string, int>> sets;  // --set KEY=VALUE, in order
  std::string screenshot;                         // --screenshot FILE
  std::string record;                             // --record FILE: write the attempt as a script
  bool tree = false;                              // --tree
  bool verbose = false;                           // --verbose: echo the debug log
  std::string data_dir;                           // --data DIR
  std::string config_dir;                         // --config-dir DIR: where the window size is kept
  std::optional<std::pair<int, int>> window;      // --window WxH: window (or headless view) size
  std::optional<double> now;                      // --now TIME: a headless run's wall clock starts there
  bool list_reminders = false;                    // --reminders: print the pending reminders and quit
  bool deliver_reminders = false;                 // --deliver-reminders: post the due ones and quit
  bool from_reminder = false;                     // --from-reminder: started by tapping a reminder
};

}  // namespace engine
