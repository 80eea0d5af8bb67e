// One headless run of a level through the game binary: the command line, the scratch files and the
// report it leaves.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "process_pool.hpp"

namespace level_tools {

using StoreValues = std::vector<std::pair<std::string, int>>;

struct LevelRun {
  int level = 1;
  std::filesystem::path script;   // empty: the level left alone
  StoreValues sets;               // passed as --set, over the script's own `set` lines
  std::optional<double> seconds;  // empty: the script's own length
  std::string name;               // scratch file stem, unique within the scratch folder
};

// The store under which a win solution is replayed: the level's tutorial seen and both of its missions
// already done, so that no panel holds play up.
StoreValues win_store(int level);

// The game binary the tools drive: --game, else the one built beside them.
std::string default_game_binary();

// The job that plays `run` with `game`, writing into `scratch`; never with a display.
Job headless_job(const std::string& game, const LevelRun& run, const std::filesystem::path& scratch);

// What the run left: its report (null when there is none or it does not parse) and its standard error.
struct RunOutcome {
  nlohmann::json report;
  std::string err;
};
RunOutcome read_outcome(const LevelRun& run, const std::filesystem::path& scratch);

// The last line of standard error, for a one-line message.
std::string last_line(const std::string& text);

// The mission of `report` with this number, or null.
const nlohmann::json* mission_in(const nlohmann::json& report, int number);

// A scratch folder of its own under the system's temporary folder, removed with the object.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);

}  // namespace level_tools
