/*
 * Turns a LevelRun into a job's command line and later reads back what that job left. The run's
 * name ties the two ends together: headless_job derives the .db, .json and .err paths from it, and
 * read_outcome opens the last two by the same rule. So an outcome is read after its job has ended
 * and while the ScratchDir still exists.
 */
#include "headless_run.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace level_tools {

StoreValues win_store(int level) {
  const std::string n = std::to_string(level);
  return {{"tutorial" + n, 1}, {"mission_1_" + n, 1}, {"mission_2_" + n, 1}};
}

std::string default_game_binary() {
  return ZORBELIN_BIN;
}

Job headless_job(const std::string& game, const LevelRun& run, const std::filesystem::path& scratch) {
  Job job;
  job.argv = {game,       "--headless",
              "--level",  std::to_string(run.level),
              "--prefs",  (scratch / (run.name + ".db")).string(),
              "--report", (scratch / (run.name + ".json")).string()};
  if (!run.script.empty()) {
    job.argv.push_back("--script");
    job.argv.push_back(run.script.string());
  }
  if (run.seconds) {
    // The stream writes 90 as "90", where std::to_string would give "90.000000".
    std::ostringstream s;
    s << *run.seconds;
    job.argv.push_back("--seconds");
    job.argv.push_back(s.str());
  }
  for (const auto& [key, value] : run.sets) {
    job.argv.push_back("--set");
    job.argv.push_back(key + "=" + std::to_string(value));
  }
  job.err_file = scratch / (run.name + ".err");
  job.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  return job;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

RunOutcome read_outcome(const LevelRun& run, const std::filesystem::path& scratch) {
  RunOutcome o;
  o.err = read_file(scratch / (run.name + ".err"));
  std::string text = read_file(scratch / (run.name + ".json"));
  // With exceptions off, broken JSON comes back as a discarded value; the next line makes that
  // null, so callers have one case to test.
  if (!text.empty()) o.report = nlohmann::json::parse(text, nullptr, false);
  if (o.report.is_discarded()) o.report = nullptr;
  return o;
}

std::string last_line(const std::string& text) {
  // Trailing line ends go first, or "a\nb\n" would give an empty last line instead of "b".
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  auto nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

// The result points into `report`, so it holds only while that object lives unchanged.
const nlohmann::json* mission_in(const nlohmann::json& report, int number) {
  if (!report.is_object() || !report.contains("missions")) return nullptr;
  for (const auto& m : report["missions"])
    if (m.value("number", 0) == number) return &m;
  return nullptr;
}

ScratchDir::ScratchDir(const std::string& prefix) {
  // mkdtemp writes the final name over the X's, hence a writable string of our own.
  std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (char* made = ::mkdtemp(templ.data()))
    path_ = made;
  else
    throw std::runtime_error("cannot make a scratch folder in " +
                             std::filesystem::temp_directory_path().string());
}

ScratchDir::~ScratchDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace level_tools
