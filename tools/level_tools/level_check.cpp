// level_check: proves every level in data/levels. For each it checks the make-up (one shooter, zombies,
// its mission checker, the remote charge's mark, everything inside the kill-zone frame, nothing
// overlapping, nothing moving when left alone), replays its win solution and its mission solutions
// headless, many processes at once, and prints one table. Exit status 0 when every check holds.
//
//   level_check                  check every level (what CI runs)
//   level_check --levels 11-14   only these
//   level_check --write-docs     also write docs/levels.md and, with a display, docs/levels.png

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "contact_sheet.hpp"
#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "headless_run.hpp"
#include "level_inspect.hpp"
#include "menus/upgrade.hpp"
#include "platform/app/script.hpp"

namespace fs = std::filesystem;
using namespace level_tools;
using nlohmann::json;

namespace {

// Longer than any solution runs; a script without `end` stops here.
constexpr double kReplayCap = 90;

// "Level N.json" with N written plainly (no leading zero).
std::optional<int> level_of_file(const std::string& file) {
  const std::string prefix = "Level ", suffix = ".json";
  // The `<=` asks for at least one character between prefix and suffix, so digits[0] below exists.
  if (file.size() <= prefix.size() + suffix.size() || file.compare(0, prefix.size(), prefix) != 0 ||
      file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::nullopt;
  const std::string digits = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
  // Six digits at most keep std::stoi within int. Refusing a leading zero means each number stands
  // for one file name, which main builds again from the number.
  if (digits.size() > 6 || digits[0] == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoi(digits);
}

std::vector<int> discover_levels(const fs::path& data) {
  std::vector<int> levels;
  // With an error code, a folder that cannot be opened gives an empty list, which main reports as
  // no level files.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data / "levels", ec))
    if (auto n = level_of_file(e.path().filename().string())) levels.push_back(*n);
  // Directory order is unspecified, and the coin balance in main adds levels up in ascending
  // order.
  std::sort(levels.begin(), levels.end());
  return levels;
}

// Reads "3,7,11-14" into 3, 7, 11, 12, 13, 14; the set sorts the numbers and drops repeats. An
// empty part, a number below 1 or a backward range such as "5-3" gives false, and `out` may by
// then hold the parts before it.
bool parse_level_list(const std::string& text, std::set<int>& out) {
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    int a = 0, b = 0;
    char dash = 0;
    std::istringstream p(part);
    if (!(p >> a)) return false;
    // A single number is a range of one; the dash, when there is one, replaces the end.
    b = a;
    if (p >> dash) {
      if (dash != '-' || !(p >> b)) return false;
    }
    if (a < 1 || b < a) return false;
    for (int i = a; i <= b; ++i) out.insert(i);
  }
  return !out.empty();
}

// The tool starts itself again for each inspection, so it needs its real path even when it was
// found through PATH. argv[0] serves where the link cannot be read.
std::string self_path(const char* argv0) {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(argv0) : p.string();
}

// Counts per kind as one table cell: {"a": 2, "b": 1} reads "2 a, 1 b". An empty object gives a
// dash, anything that is not an object an empty cell.
std::string kinds_text(const json& kinds) {
  std::string s;
  if (!kinds.is_object()) return "";
  for (const auto& [k, v] : kinds.items())
    s += (s.empty() ? "" : ", ") + std::to_string(v.get<int>()) + " " + k;
  return s.empty() ? "—" : s;
}

const char* weapon_name(const std::string& w) {
  if (w == "BULLET") return "bullet";
  if (w == "BOOM") return "grenade";
  if (w == "FIRE") return "molotov";
  if (w == "TESLA") return "tesla";
  return "other";
}

std::string shots_text(const json& report) {
  std::map<std::string, int> shots;
  // Fixes the order in the cell, which the map would make alphabetical. It has to hold every name
  // weapon_name can return, as a name left out here is counted but not printed.
  static const std::vector<std::string> order = {"bullet", "grenade", "molotov", "tesla", "other"};
  for (const auto& e : report["events"])
    if (e.value("type", "") == "fire") ++shots[weapon_name(e.value("weapon", ""))];
  std::string s;
  for (const auto& w : order)
    if (shots[w]) s += (s.empty() ? "" : ", ") + std::to_string(shots[w]) + " " + w;
  return s.empty() ? "—" : s;
}

std::string quoted(const fs::path& p) {
  return "\"" + p.filename().string() + "\"";
}

// What was queued for one level, as indices into `all`, `runs` and `results`. Indices stay good
// while those vectors grow, where pointers would not. An empty one means no such job, and both
// missions may hold the same index when one replay serves them.
struct LevelJobs {
  int level = 0;
  std::optional<std::size_t> inspect, win, shot;
  // For each mission: the run that proves it and the script it plays.
  std::map<int, std::pair<std::size_t, fs::path>> missions;
};

// One line of the table as finished text. Coins and upgrades keep their dashes until the balance
// pass, which needs the figures of the earlier levels.
struct Row {
  int level;
  std::string zombies, objects, frames, shots, missions;
  std::string coins = "—", upgrades = "—";
};

void print_table(std::ostream& out, const std::vector<Row>& rows) {
  out << "| Level | Zombies | Objects | Solution frames | Shots | Missions proven | Coins | Upgrades assumed "
         "|\n";
  out << "|---:|---|---|---:|---|---|---:|---|\n";
  for (const Row& r : rows)
    out << "| " << r.level << " | " << r.zombies << " | " << r.objects << " | " << r.frames << " | "
        << r.shots << " | " << r.missions << " | " << r.coins << " | " << r.upgrades << " |\n";
}

// 12345 as "12,345".
std::string grouped(long long v) {
  std::string digits = std::to_string(v < 0 ? -v : v), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits is left: in 12345 that is at i = 2, with
    // 5 - 2 = 3 to come.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return (v < 0 ? "-" : "") + out;
}

// What the first `level` steps of a shop item cost together.
long long steps_cost(const std::string& item, int level) {
  const zorbelin::Upgrade::Prices* prices = zorbelin::Upgrade::PricesOf(item);
  long long sum = 0;
  // An item without prices costs nothing, and a level above kTopLevel is charged as kTopLevel,
  // which keeps the index within the steps on sale.
  for (int i = 0; prices && i < std::min(level, zorbelin::Upgrade::kTopLevel); ++i)
    sum += (*prices)[static_cast<std::size_t>(i)];
  return sum;
}

// The shop levels a script's `set` lines take as bought: "Level <item>", and for the four items that
// act through a key of their own name, that key too.
using ShopLevels = std::map<std::string, int>;
ShopLevels shop_levels_of(const StoreValues& sets) {
  ShopLevels levels;
  for (const auto& [key, value] : sets)
    for (const auto& [item, prices] : zorbelin::Upgrade::PriceTable())
      if (key == zorbelin::keys::upgrade_level(item) || key == item)
        levels[item] = std::max(levels[item], value);
  return levels;
}

// Upgrades stay bought, so two needs merge by maximum and not by sum: level 2 for one mission and
// level 3 for another come to level 3.
void take_higher(ShopLevels& into, const ShopLevels& from) {
  for (const auto& [item, level] : from) into[item] = std::max(into[item], level);
}

long long cost_of(const ShopLevels& levels) {
  long long sum = 0;
  for (const auto& [item, level] : levels) sum += steps_cost(item, level);
  return sum;
}

std::string levels_text(const ShopLevels& levels) {
  std::string s;
  // Goes through the price table instead of `levels`, so items appear in the table's order; those
  // at level 0 are left out.
  for (const auto& [item, prices] : zorbelin::Upgrade::PriceTable()) {
    auto it = levels.find(item);
    if (it != levels.end() && it->second > 0)
      s += (s.empty() ? "" : ", ") + item + " " + std::to_string(it->second);
  }
  return s;
}

// The coins each of the level's two missions pays: what its checker on the level file says, else 100.
std::array<int, 2> mission_rewards(const fs::path& level_file, int level) {
  // These defaults stand when the file is missing, does not parse, has no checker for this level,
  // or gives a reward that is not an integer. Mission k sits at index k - 1.
  std::array<int, 2> rewards{100, 100};
  json file = json::parse(read_file(level_file), nullptr, false);
  if (file.is_object())
    for (const auto& c : file.value("components", json::array()))
      if (c.is_object() && c.value("type", "") == "Mission_" + std::to_string(level))
        for (int k = 1; k <= 2; ++k) {
          const json& r = c.value("reward_" + std::to_string(k), json());
          if (r.is_number_integer()) rewards[static_cast<std::size_t>(k - 1)] = r.get<int>();
        }
  return rewards;
}

StoreValues sets_of(const fs::path& script) {
  try {
    return engine::Script::load(script).sets;
  } catch (const std::exception&) {
    // A script that does not load counts as assuming no upgrades, so the balance can go on without
    // it.
    return {};
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string data_arg = ZB_DATA_DIR, levels_arg, game = default_game_binary(), docs_arg;
  bool write_docs = false;
  int jobs = 0, inspect = 0;
  std::string scratch_arg;
  CLI::App cli{
      "level_check: checks every level in data/levels (its make-up, and that it stands still when left "
      "alone for 10 s), replays its win solution (data/solutions/\"Level N.txt\", tutorial seen and both "
      "missions done) and its mission solutions (\"Level N mission K.txt\", else \"Level N missions.txt\", "
      "else the win solution), each from the store its own `set` lines state, in parallel processes, and "
      "prints one table. Exit status 0 when every level is won and every mission proven.",
      "level_check"};
  cli.add_option("--levels", levels_arg, "Only these levels: 3,7,11-14 (default: every level file)");
  cli.add_flag(
      "--write-docs", write_docs,
      "Also write the table to docs/levels.md and, with a display, the contact sheet docs/levels.png");
  cli.add_option("--docs", docs_arg, "Where --write-docs writes (default: the docs folder beside data)");
  cli.add_option("--data", data_arg, "The game's data folder");
  cli.add_option("--jobs", jobs, "Processes at once (default: one per core)");
  cli.add_option("--game", game, "The game binary (default: the one built with this tool)");
  // The checker runs its in-process look at one level in a process of its own, beside the replays.
  cli.add_option("--inspect", inspect)->group("");
  cli.add_option("--scratch", scratch_arg)->group("");
  CLI11_PARSE(cli, argc, argv);
  // Made absolute because it is handed to child processes and compared with ZB_DATA_DIR below.
  const fs::path data = fs::absolute(data_arg);

  // The child's side of an inspection: one JSON object on standard output, which the parent
  // collects through out_file. Problems found in the level travel inside that object and leave the
  // status at 0, so another status tells the parent that the inspection itself broke down.
  if (inspect > 0) {
    json r =
        inspect_level(inspect, data, scratch_arg.empty() ? fs::temp_directory_path() : fs::path(scratch_arg));
    std::cout << r.dump() << '\n';
    return 0;
  }

  const auto started = std::chrono::steady_clock::now();
  std::vector<int> levels = discover_levels(data);
  if (!levels_arg.empty()) {
    std::set<int> wanted;
    if (!parse_level_list(levels_arg, wanted)) {
      std::cerr << "level_check: --levels \"" << levels_arg
                << "\": expected numbers and ranges like 3,7,11-14\n";
      // Status 2 stands for a request that cannot be carried out, apart from 1 for checks that
      // failed.
      return 2;
    }
    std::vector<int> kept;
    // The set is walked in ascending order, so `kept` is sorted as the full list is.
    for (int n : wanted) {
      if (std::find(levels.begin(), levels.end(), n) == levels.end()) {
        std::cerr << "level_check: no level file "
                  << (data / "levels" / ("Level " + std::to_string(n) + ".json")) << '\n';
        return 2;
      }
      kept.push_back(n);
    }
    levels = kept;
  }
  if (levels.empty()) {
    std::cerr << "level_check: no level files in " << (data / "levels") << '\n';
    return 2;
  }

  // Holds every report, error file and screenshot. It has to outlive the contact sheet at the end,
  // which still reads the screenshots from it.
  ScratchDir scratch("level-check");
  const fs::path solutions = data / "solutions";
  // An empty DISPLAY counts as no display, as an unset one does.
  const bool sheet = write_docs && std::getenv("DISPLAY") && *std::getenv("DISPLAY");
  const std::string self = self_path(argv[0]);
  std::vector<Job> all;
  std::vector<LevelRun> runs;  // runs[i] belongs to all[i]; inspections and shots have a name only
  std::vector<LevelJobs> plan;
  // Queues one replay and returns its index. Both vectors grow together, here and wherever a job
  // is pushed by hand; a push to only one would pair later results with the wrong run.
  auto add_run = [&](LevelRun run) {
    Job job = headless_job(game, run, scratch.path());
    if (data != fs::absolute(ZB_DATA_DIR)) {
      job.argv.push_back("--data");
      job.argv.push_back(data.string());
    }
    all.push_back(job);
    runs.push_back(run);
    return all.size() - 1;
  };
  for (int n : levels) {
    LevelJobs lj;
    lj.level = n;
    const std::string ns = std::to_string(n);
    {
      // The look at the level runs in a copy of this program, so a crash there spoils one result
      // and not the whole check.
      Job job;
      job.argv = {self, "--inspect", ns, "--data", data.string(), "--scratch", scratch.path().string()};
      job.out_file = scratch.path() / ("L" + ns + "-inspect.json");
      job.err_file = scratch.path() / ("L" + ns + "-inspect.err");
      job.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
      all.push_back(job);
      runs.push_back(LevelRun{n, {}, {}, {}, "L" + ns + "-inspect"});
      lj.inspect = all.size() - 1;
    }
    const fs::path win = solutions / ("Level " + ns + ".txt");
    if (fs::exists(win)) lj.win = add_run(LevelRun{n, win, win_store(n), kReplayCap, "L" + ns + "-win"});
    // Missions: each its own script, else the level's script for both, else the win solution played
    // with the missions still open.
    std::optional<std::size_t> shared, open_win;
    const fs::path both = solutions / ("Level " + ns + " missions.txt");
    for (int k = 1; k <= 2; ++k) {
      const fs::path own = solutions / ("Level " + ns + " mission " + std::to_string(k) + ".txt");
      if (fs::exists(own)) {
        // No values are passed as --set, so the mission is played from the script's own `set`
        // lines, the same ones the balance later prices as shop upgrades.
        lj.missions[k] = {add_run(LevelRun{n, own, {}, kReplayCap, "L" + ns + "-m" + std::to_string(k)}),
                          own};
      } else if (fs::exists(both)) {
        // The index is kept, so when both missions fall back to this script it is replayed once
        // and both are judged from one report.
        if (!shared) shared = add_run(LevelRun{n, both, {}, kReplayCap, "L" + ns + "-missions"});
        lj.missions[k] = {*shared, both};
      } else if (fs::exists(win)) {
        // The win replay above cannot serve here, as its store has both missions done already.
        // This one sets only the tutorial as seen.
        if (!open_win)
          open_win = add_run(LevelRun{n, win, {{"tutorial" + ns, 1}}, kReplayCap, "L" + ns + "-open"});
        lj.missions[k] = {*open_win, win};
      }
    }
    if (sheet) {
      Job job;
      StoreValues store = win_store(n);
      // Runs without --headless and, unlike the other jobs, leaves DISPLAY set, since it needs a
      // window to picture. 640x360 has the same shape as the sheet's 320x180 cells, so scaling
      // does not distort it.
      job.argv = {game,
                  "--level",
                  ns,
                  "--screenshot",
                  (scratch.path() / ("L" + ns + ".png")).string(),
                  "--seconds",
                  "0.5",
                  "--window",
                  "640x360",
                  "--prefs",
                  (scratch.path() / ("L" + ns + "-shot.db")).string()};
      for (auto& [k, v] : store) job.argv.insert(job.argv.end(), {"--set", k + "=" + std::to_string(v)});
      if (data != fs::absolute(ZB_DATA_DIR)) job.argv.insert(job.argv.end(), {"--data", data.string()});
      job.err_file = scratch.path() / ("L" + ns + "-shot.err");
      all.push_back(job);
      runs.push_back(LevelRun{n, {}, {}, {}, "L" + ns + "-shot"});
      lj.shot = all.size() - 1;
    }
    plan.push_back(lj);
  }

  const int parallel = job_count(jobs);
  // results[i] belongs to all[i], and so to runs[i]; the rest of main relies on that.
  std::vector<JobResult> results = run_jobs(all, parallel);

  std::vector<std::string> problems;
  std::vector<Row> rows;
  int won = 0, proven = 0, missions_total = 0;
  // The balance: what each level pays a player who wins it and completes its missions as the shipped
  // scripts do, and what its mission scripts take as already bought in the shop.
  std::vector<long long> earned;
  // `earned` and `assumed` get one entry per level in step with `rows`, for the balance pass after
  // this loop.
  std::vector<ShopLevels> assumed;
  for (const LevelJobs& lj : plan) {
    const std::string ns = std::to_string(lj.level);
    const std::string where = "Level " + ns + ": ";
    Row row{lj.level, "", "", "—", "—", "—"};
    // The look at the level.
    json inspected;
    {
      const std::size_t i = *lj.inspect;
      std::string text = read_file(all[i].out_file);
      inspected = json::parse(text, nullptr, false);
      if (results[i].status != 0 || !inspected.is_object()) {
        // The runner's own error comes first, then the last line the child wrote to standard
        // error, then a fixed text, so the message is not left blank.
        std::string why = results[i].error.empty() ? last_line(read_file(all[i].err_file)) : results[i].error;
        problems.push_back(where + "the check of the level stopped: " + (why.empty() ? "no result" : why));
        // An empty object lets the rest of the row be filled in as usual: no problems to copy, and
        // dashes for zombies and objects.
        inspected = json::object();
      }
      for (const auto& p : inspected.value("problems", json::array()))
        problems.push_back(where + p.get<std::string>());
      row.zombies = kinds_text(inspected.value("zombies", json::object()));
      row.objects = kinds_text(inspected.value("objects", json::object()));
    }
    // Reads one replay's result, or records why there is none and returns false. `report` is
    // assigned only on success, so after a failure win_report is still null, which the is_object
    // tests further down depend on.
    auto outcome_of = [&](std::size_t i, const fs::path& script, json& report) {
      RunOutcome o = read_outcome(runs[i], scratch.path());
      if (results[i].status != 0 || o.report.is_null()) {
        std::string why = results[i].error.empty() ? last_line(o.err) : results[i].error;
        problems.push_back(where + quoted(script) + " did not run: " + (why.empty() ? "no report" : why));
        return false;
      }
      report = std::move(o.report);
      return true;
    };
    json win_report;
    if (!lj.win) {
      problems.push_back(where + "no win solution " + quoted(solutions / ("Level " + ns + ".txt")));
    } else if (outcome_of(*lj.win, runs[*lj.win].script, win_report)) {
      const std::string result = win_report.value("result", "none");
      if (result == "win") {
        ++won;
      } else {
        // The time is cut to five characters: 12.345678 reads "12.34".
        problems.push_back(where + quoted(runs[*lj.win].script) + " ends with result \"" + result + "\" at " +
                           std::to_string(win_report.value("time", 0.0)).substr(0, 5) +
                           " s (a win expected)");
      }
      // Filled in for a lost replay too, so the table shows how far it got beside the reported
      // problem.
      row.frames = std::to_string(win_report.value("frames", 0));
      row.shots = shots_text(win_report);
    }
    // A win pays its reward on the end screen, which a solution need not wait for; the kills pay what
    // their events say.
    long long level_coins = 0;
    // Without a win the level pays neither the win reward nor its kills. With one, kills worth 5
    // and 10 add 15 to reward_win.
    if (win_report.is_object() && win_report.value("result", "") == "win") {
      level_coins = zorbelin::GameStatic::reward_win;
      for (const auto& e : win_report["events"])
        if (e.value("type", "") == "kill") level_coins += e.value("reward", 0);
    }
    ShopLevels level_upgrades;
    const std::array<int, 2> rewards = mission_rewards(data / "levels" / ("Level " + ns + ".json"), lj.level);
    // Which missions the level has: the win replay's report says (levels past 50 have none).
    json mission_list = win_report.is_object() ? win_report.value("missions", json::array()) : json::array();
    // When the win replay gave no mission list, levels up to 50 are taken to have missions 1 and
    // 2. Their own scripts are then still judged, and a broken win solution does not make them
    // drop out of the total.
    if (mission_list.empty() && lj.level <= 50)
      mission_list = json::array({json{{"number", 1}}, json{{"number", 2}}});
    std::string cell;
    for (const auto& m : mission_list) {
      const int k = m.value("number", 0);
      ++missions_total;
      // The plan has an entry for missions 1 and 2 at most, and none where no script was found, so
      // a number from the report may be absent.
      auto found = lj.missions.find(k);
      bool ok = false;
      std::string label = "mission " + std::to_string(k);
      if (found == lj.missions.end()) {
        problems.push_back(where + label + " has no script (\"Level " + ns + " mission " + std::to_string(k) +
                           ".txt\", \"Level " + ns + " missions.txt\" or the win solution)");
      } else {
        json report;
        const auto& [i, script] = found->second;
        if (outcome_of(i, script, report)) {
          const json* done = mission_in(report, k);
          const std::string result = report.value("result", "none");
          if (!done) {
            problems.push_back(where + quoted(script) + " plays no " + label);
          } else {
            // A mission of kind "won" also needs the run to end in a win. Other kinds count once
            // completed and saved, whatever the run's result.
            const bool won_kind = done->value("kind", "") == "won";
            ok = (*done)["completed"] == true && (*done)["saved"] == true && (!won_kind || result == "win");
            if (!ok)
              problems.push_back(
                  where + quoted(script) + " leaves " + label + " (\"" + done->value("text", "") + "\") " +
                  ((*done)["completed"] == true ? "unsaved" : "open") + "; result \"" + result + "\"");
          }
        }
      }
      // Adds 1 for a proven mission and 0 otherwise.
      proven += ok;
      cell += (cell.empty() ? "" : " ") + std::to_string(k) + (ok ? " ✓" : " ✗");
      if (ok) {
        // Only proven missions pay. The number comes from a report, so it is checked before it
        // serves as an index.
        if (k >= 1 && k <= 2) level_coins += rewards[static_cast<std::size_t>(k - 1)];
        // `found` is valid here, as `ok` turns true only in the branch where a script was found.
        // Its shop levels join those of the level's other proven mission.
        take_higher(level_upgrades, shop_levels_of(sets_of(found->second.second)));
      }
    }
    row.missions = cell.empty() ? "—" : cell;
    earned.push_back(level_coins);
    assumed.push_back(level_upgrades);
    rows.push_back(row);
  }

  // A player reaches level N with the coins of the levels before it; the upgrades every mission up to
  // N assumes must be affordable with them.
  long long earned_before = 0, total_cost = 0;
  ShopLevels bought;
  std::string balance_fault;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // `bought` carries over from level to level, so the cost covers everything assumed so far. If
    // an earlier level took an item at 2 and this one takes it at 3, the three steps are charged
    // once.
    take_higher(bought, assumed[i]);
    const long long cost = cost_of(bought);
    rows[i].coins = grouped(earned[i]);
    // The cell names what this level's scripts assume, while the figures in brackets are running
    // totals: 900 spent of 1,200 earned reads "(900 of 1,200)".
    if (!assumed[i].empty() && cost_of(assumed[i]) > 0)
      rows[i].upgrades =
          levels_text(assumed[i]) + " (" + grouped(cost) + " of " + grouped(earned_before) + ")";
    // Compared before this level's own coins are added, since they are not yet in hand when it
    // starts. If two levels pay 300 and 500, the third may assume upgrades worth 800 but not 801.
    if (cost > earned_before)
      problems.push_back("Level " + std::to_string(rows[i].level) + ": its mission scripts take " +
                         levels_text(bought) + " as bought (" + grouped(cost) +
                         " coins with the earlier levels' upgrades), but the levels before it pay only " +
                         grouped(earned_before));
    // Overwritten, not summed, because `cost` is already a running total; the last level's figure
    // is the whole bill.
    total_cost = cost;
    earned_before += earned[i];
  }
  const std::string balance =
      "Coins: the shipped solutions earn " + grouped(earned_before) + " over " + std::to_string(rows.size()) +
      (rows.size() == 1 ? " level" : " levels") +
      " (wins, kills, missions); the mission scripts take upgrades worth " + grouped(total_cost) +
      " as bought" + (levels_text(bought).empty() ? "" : " (" + levels_text(bought) + ")") +
      ". In the table: a level's coins, and the upgrades its mission scripts assume (what everything bought "
      "up to that level costs, of the coins the levels before it pay).";

  // The table and the balance go to standard output, problems and the summary to standard error,
  // so the table can be redirected by itself.
  print_table(std::cout, rows);
  std::cout << '\n' << balance << '\n';
  for (const auto& p : problems) std::cerr << "level_check: " << p << '\n';
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cerr << "level_check: " << levels.size() << (levels.size() == 1 ? " level, " : " levels, ") << won
            << " won, " << proven << " of " << missions_total << " missions proven, " << problems.size()
            << " problems; " << all.size() << " runs in " << std::fixed << std::setprecision(1) << seconds
            << " s with " << parallel << " processes\n";

  bool docs_written = true;
  // The docs are written even when checks failed; the exit status still reports the failure.
  if (write_docs) {
    const fs::path docs = docs_arg.empty() ? data.parent_path() / "docs" : fs::path(docs_arg);
    // The error is not looked at here: if the folder cannot be made, the file below does not open
    // and the test after the flush reports it.
    std::error_code ec;
    fs::create_directories(docs, ec);
    std::ofstream md(docs / "levels.md", std::ios::binary | std::ios::trunc);
    md << "# The levels\n\n"
          "Written by `level_check --write-docs` (see the README, Designing levels): every level's make-up, "
          "the length of its win solution in frames of 1/60 s, the shots it fires and the missions its "
          "shipped scripts complete.\n\n"
          "![Every level's opening frame](levels.png)\n\n";
    print_table(md, rows);
    md << '\n' << balance << '\n';
    // Flushed before the test because a failed write, on a full disk for instance, may show only
    // when the buffer is emptied.
    md.flush();
    if (!md) {
      std::cerr << "level_check: cannot write " << (docs / "levels.md") << '\n';
      docs_written = false;
    }
    if (sheet) {
      std::vector<Thumbnail> thumbs;
      // The paths repeat the names given to --screenshot above and must change with them. The
      // status of those jobs is not consulted; a picture that was not made leaves a dark cell.
      for (const LevelJobs& lj : plan)
        thumbs.push_back({scratch.path() / ("L" + std::to_string(lj.level) + ".png"),
                          "Level " + std::to_string(lj.level)});
      fs::path font = data / "fonts" / "DejaVuSans-Bold.ttf";
      // Falls back to a system copy when the data folder has no such font; with neither, the sheet
      // is drawn without captions.
      if (!fs::exists(font)) font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
      std::string err = write_contact_sheet(thumbs, 5, 320, 180, font, docs / "levels.png");
      if (!err.empty()) {
        std::cerr << "level_check: contact sheet: " << err << '\n';
        // A sheet that was attempted and failed makes the exit status 1, while having no display
        // only prints a notice.
        docs_written = false;
      }
    } else {
      std::cerr << "level_check: no display, so no contact sheet (docs/levels.png left as it was)\n";
    }
  }
  return problems.empty() && docs_written ? 0 : 1;
}
