// aim_search: finds a shot for a level by trying pointer drags headless, many processes at once, and
// writes the first script that wins the level (or completes one of its missions).
//
//   aim_search --level 12 --weapon grenade --out "data/solutions/Level 12.txt"
//   aim_search --level 12 --weapon bullet --prefix first_two_shots.txt --mission 2
//
// The drags are swept in a fixed order (angle, then power), so the same level gives the same script.

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "headless_run.hpp"
#include "platform/app/script.hpp"

namespace fs = std::filesystem;
using namespace level_tools;

namespace {

// An inclusive sweep. Each value is computed from its index, so rounding errors do not add up, and
// the 1e-6 keeps the last value when the division falls just short: 0.05:1:0.05 gives 20 values. A
// step of 0 yields `from` alone, which gives weapons without a power exactly one pass of the inner
// loop in main.
struct Range {
  double from, to, step;
  std::vector<double> values() const {
    std::vector<double> v;
    if (step <= 0) return {from};
    const int n = static_cast<int>(std::floor((to - from) / step + 1e-6));
    for (int i = 0; i <= n; ++i) v.push_back(from + i * step);
    return v;
  }
};

// Reads "FROM:TO:STEP", such as "0:180:2". The step must be positive and TO not below FROM; equal
// ends are allowed and give one value. Text left over after the step is refused, and `r` is
// written only on success, so a failed call leaves the default in place.
bool parse_range(const std::string& text, Range& r) {
  double a, b, s;
  char c1, c2;
  std::istringstream in(text);
  if (!(in >> a >> c1 >> b >> c2 >> s) || c1 != ':' || c2 != ':' || s <= 0 || b < a) return false;
  in >> std::ws;
  if (!in.eof()) return false;
  r = {a, b, s};
  return true;
}

// These weapons are swept over angle and power; the others use the fixed --reach distance and
// angle alone.
bool is_throw(const std::string& weapon) {
  return weapon == "grenade" || weapon == "molotov";
}

// Where the shooter aims from, and how deep the throw gauge's measuring point sits, read from the level
// itself (the scene tree of a short run), so that nothing about a level's layout is assumed here.
struct AimOrigin {
  double x = 0, y = 0;
  // Stays at 90 when the level's tree has no gauge node, or one with a depth of 1 or less.
  double gauge_depth = 90;
};

// Takes the first node named LaserGun as the origin and the last matching gauge node for the
// depth. Returns nothing when the report has no tree or the tree has no such gun; a missing gauge
// alone is no failure.
std::optional<AimOrigin> find_origin(const nlohmann::json& report) {
  if (!report.is_object() || !report.contains("tree")) return std::nullopt;
  std::optional<AimOrigin> o;
  double depth = 90;
  for (const auto& node : report["tree"]) {
    const std::string path = node.value("path", "");
    // Matches the end of the path, so the parents do not matter. The leading slash in the tail
    // makes the node's whole name count: "/OldLaserGun" does not end with "/LaserGun".
    auto ends_with = [&](const std::string& tail) {
      return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (ends_with("/LaserGun") && !o) o = AimOrigin{node["position"][0], node["position"][1], 90};
    // The node may lie on either side of z = 0; only its distance from the plane matters.
    if (ends_with("/arrow/guide/dots")) depth = std::fabs(node["position"][2].get<double>());
  }
  if (o) o->gauge_depth = depth > 1 ? depth : 90;
  return o;
}

// The throw gauge fills with the distance from the crosshair to its measuring point, a point set deep
// in z behind the arm: full at 0.2 units past that depth. This turns a fill into a distance in the plane.
double reach_for_power(double power, double depth) {
  // The depth and the distance in the plane are the two legs of a right triangle whose hypotenuse
  // is `d`. At depth 90 a full gauge gives d = 90.2 and a reach of about 6.0, while a quarter
  // gives 90.05 and about 3.0, so equal steps of power are not equal steps of distance.
  const double d = depth + power / 5.0;
  return std::sqrt(std::max(0.0, d * d - depth * depth));
}

// From the aim origin to the muzzle, which the crosshair's distance for a throw is counted from.
constexpr double kArmLength = 1.1;
// The crosshair sits this far above the pointer.
constexpr double kCrosshairLift = 2.0;

// One candidate of the sweep: angle in degrees, power as the gauge's fill from 0 to 1. The shot is
// made from x and y alone; angle and power are kept for the messages.
struct Drag {
  double angle = 0, power = 0;
  double x = 0, y = 0;  // the pointer, world units
};

std::string fmt(double v, int decimals = 2) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(decimals) << v;
  std::string t = s.str();
  // Small negative values would print as "-0.00"; at two decimals they become plain zero.
  return t == "-0.00" ? "0.00" : t;
}

// Writes one shot as script lines: with `at` = 0.5 the weapon is clicked at 0.50, the pointer goes
// down at 1.00, moves at 1.10 and is released at 1.20. Press and move name the same point, so the
// aim depends on that position and not on a distance travelled. The release offset of 0.7 is
// repeated in main's `end_at`; change both together.
std::string shot_lines(const std::string& weapon, double at, const Drag& d) {
  std::ostringstream s;
  s << "at " << fmt(at) << " click /Canvas/item/" << weapon << "\n";
  s << "at " << fmt(at + 0.5) << " down " << fmt(d.x) << " " << fmt(d.y) << "\n";
  s << "at " << fmt(at + 0.6) << " move " << fmt(d.x) << " " << fmt(d.y) << "\n";
  s << "at " << fmt(at + 0.7) << " up\n";
  return s.str();
}

// The prefix as written, without its `end` lines: the search's shot follows it.
std::string prefix_body(const fs::path& prefix) {
  if (prefix.empty()) return "";
  std::istringstream in(read_file(prefix));
  std::string out, line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string at, time, cmd;
    // Only lines of the form "at TIME end" are dropped; comments, blank lines and `set` lines pass
    // through. The script gets its own end after the added shot.
    if (w >> at >> time >> cmd && at == "at" && cmd == "end") continue;
    // The newline is added even if the file's last line had none, so the shot starts on a line of
    // its own.
    out += line + "\n";
  }
  return out;
}

}  // namespace

// Probes the level once for its aim origin, lays out all drags, runs them in batches until one
// reaches the goal, then writes that script. Returns 0 when a drag is found, 1 when none works,
// and 2 for refused input, a level that does not run or output that cannot be written; CLI11
// supplies the code for command lines it rejects itself.
int main(int argc, char** argv) {
  int level = 0;
  std::string weapon = "bullet";
  std::string prefix_arg, out_arg, game = default_game_binary(), angles_arg, powers_arg, data_arg;
  std::vector<std::string> set_args;
  // Mission 0 means the goal is a win; jobs 0 leaves the number of processes to job_count.
  int mission = 0, jobs = 0;
  std::optional<double> at_arg;
  double settle = 12, reach = 4;
  CLI::App cli{
      "aim_search: sweeps pointer drags for one shot on a level, headless and in parallel, and writes the "
      "first script that wins it (or completes --mission K). The drag is tried at every angle of --angles "
      "(degrees from the shooter, 0 = right, 90 = up) and, for a grenade or molotov, every power of "
      "--powers (the throw gauge's fill, 0 to 1). It follows the --prefix script's own shots and store.",
      "aim_search"};
  cli.add_option("--level", level, "The level (data/levels/\"Level N.json\")")
      ->required()
      ->check(CLI::PositiveNumber);
  cli.add_option("--weapon", weapon, "bullet, grenade, molotov or tesla")
      ->check(CLI::IsMember({"bullet", "grenade", "molotov", "tesla"}));
  cli.add_option("--prefix", prefix_arg,
                 "A script whose shots come first and whose `set` lines state the store");
  cli.add_option("--set", set_args, "A store value KEY=VALUE for the search (written into the script)")
      ->type_name("KEY=VALUE");
  cli.add_option("--mission", mission, "Complete this mission (1 or 2) instead of winning")
      ->check(CLI::Range(1, 2));
  cli.add_option("--angles", angles_arg,
                 "FROM:TO:STEP in degrees (bullet/tesla -180:180:0.5, throws 0:180:2)");
  cli.add_option("--powers", powers_arg, "FROM:TO:STEP of the throw gauge (default 0.05:1:0.05)");
  cli.add_option("--reach", reach, "Distance of the crosshair for a bullet or tesla shot (default 4)");
  cli.add_option("--at", at_arg,
                 "When the weapon is chosen (default: 0.5 s after the prefix's last command)");
  cli.add_option("--settle", settle, "Seconds the level runs on after the shot (default 12)");
  cli.add_option("--out", out_arg, "Write the script found here (default: standard output)");
  cli.add_option("--jobs", jobs, "Processes at once (default: one per core)");
  cli.add_option("--game", game, "The game binary (default: the one built with this tool)");
  cli.add_option("--data", data_arg, "The game's data folder (default: the game's own)");
  CLI11_PARSE(cli, argc, argv);
  // Every run of the search plays the levels of this data folder.
  auto with_data = [&](Job job) {
    if (!data_arg.empty()) {
      job.argv.push_back("--data");
      job.argv.push_back(fs::absolute(data_arg).string());
    }
    return job;
  };

  const bool throws = is_throw(weapon);
  // The defaults make 91 angles times 20 powers, 1820 drags, for a throw and 721 drags for the
  // other weapons.
  Range angles = throws ? Range{0, 180, 2} : Range{-180, 180, 0.5};
  Range powers = throws ? Range{0.05, 1, 0.05} : Range{0, 0, 0};
  if (!angles_arg.empty() && !parse_range(angles_arg, angles)) {
    std::cerr << "aim_search: --angles \"" << angles_arg << "\": expected FROM:TO:STEP\n";
    return 2;
  }
  if (!powers_arg.empty() &&
      (!throws || !parse_range(powers_arg, powers) || powers.from < 0 || powers.to > 1)) {
    std::cerr << "aim_search: --powers is FROM:TO:STEP within 0 to 1, and only for a grenade or molotov\n";
    return 2;
  }
  StoreValues sets;
  for (const auto& s : set_args) {
    // Splits at the last '=', so a key may itself contain one.
    auto eq = s.rfind('=');
    try {
      if (eq == std::string::npos || eq == 0) throw std::invalid_argument(s);
      std::size_t used = 0;
      int v = std::stoi(s.substr(eq + 1), &used);
      // The number must use up the rest of the text: in "gold=5x" stoi reads one character of two,
      // so the value is refused. Numbers too large for an int throw from stoi and end in the same
      // message.
      if (used != s.size() - eq - 1) throw std::invalid_argument(s);
      sets.emplace_back(s.substr(0, eq), v);
    } catch (const std::exception&) {
      std::cerr << "aim_search: --set \"" << s << "\": expected KEY=INTEGER\n";
      return 2;
    }
  }

  const auto started = std::chrono::steady_clock::now();
  // Made absolute because the scripts of the runs lie in the scratch folder and include the prefix
  // by this path.
  const fs::path prefix = prefix_arg.empty() ? fs::path() : fs::absolute(prefix_arg);
  engine::Script prefix_script;
  if (!prefix.empty()) {
    try {
      prefix_script = engine::Script::load(prefix);
    } catch (const engine::ScriptError& e) {
      std::cerr << "aim_search: " << e.what() << '\n';
      return 2;
    }
    if (!prefix_script.section_scenes.empty()) {
      std::cerr << "aim_search: " << prefix << ": a prefix plays one level; it cannot have 'scene' parts\n";
      return 2;
    }
  }
  const std::string n = std::to_string(level);
  // The store: the prefix's `set` lines, then --set; a mission is searched with the level's tutorial
  // seen unless the store says otherwise, and a win with both missions done as well, as the checker
  // replays it.
  StoreValues store = prefix_script.sets;
  store.insert(store.end(), sets.begin(), sets.end());
  // The prefix's own `set` lines are left out here because prefix_body already carries them into
  // the final script.
  StoreValues written = sets;  // `set` lines the script gets besides the prefix's
  auto has = [&](const std::string& key) {
    for (auto& [k, v] : store)
      if (k == key) return true;
    return false;
  };
  // For --level 12 this adds tutorial12 = 1. A value given by the prefix or --set, even 0, is left
  // alone.
  if (mission && !has("tutorial" + n)) {
    store.emplace_back("tutorial" + n, 1);
    written.emplace_back("tutorial" + n, 1);
  }
  // The win_store values go to the runs only; they are not written into the script that is found.
  StoreValues run_sets = store;
  if (!mission)
    for (auto& kv : win_store(level)) run_sets.push_back(kv);

  double last = 0;
  // End commands do not count, so the shot follows the prefix's last real action: after one at 3.2
  // the weapon is chosen at 3.7.
  for (const auto& c : prefix_script.commands)
    if (c.kind != engine::ScriptCommand::Kind::End) last = std::max(last, c.at);
  const double at = at_arg.value_or(prefix_script.commands.empty() ? 0.5 : last + 0.5);
  const double end_at = at + 0.7 + settle;

  ScratchDir scratch("aim-search");
  // A short first run finds the aim origin and proves that the level and the prefix load.
  LevelRun probe{level, {}, run_sets, 0.05, "probe"};
  Job probe_job = with_data(headless_job(game, probe, scratch.path()));
  // find_origin reads the scene tree, which this option asks the run to report.
  probe_job.argv.push_back("--tree");
  auto probe_result = run_jobs({probe_job}, 1).front();
  RunOutcome probed = read_outcome(probe, scratch.path());
  if (probe_result.status != 0 || probed.report.is_null()) {
    std::string why = probe_result.error.empty() ? last_line(probed.err) : probe_result.error;
    std::cerr << "aim_search: level " << level << " does not run: " << why << '\n';
    return 2;
  }
  auto origin = find_origin(probed.report);
  if (!origin) {
    std::cerr << "aim_search: level " << level << " has no shooter (no LaserGun in its scene)\n";
    return 2;
  }

  std::vector<Drag> drags;
  // Angle outside, power inside: the index in `drags` is the sweep order, and it also names each
  // run's files.
  for (double a : angles.values())
    for (double p : powers.values()) {
      Drag d{a, p};
      const double dist = throws ? kArmLength + reach_for_power(p, origin->gauge_depth) : reach;
      const double rad = a * M_PI / 180.0;
      // Rounded to the two decimals the script prints, so the stored drag is the one played. With
      // the origin at (0, 0) and a reach of 4, angle 0 puts the pointer at (4, -2) and angle 90 at
      // (0, 2).
      d.x = std::round((origin->x + dist * std::cos(rad)) * 100) / 100;
      d.y = std::round((origin->y + dist * std::sin(rad) - kCrosshairLift) * 100) / 100;
      drags.push_back(d);
    }

  std::string header_sets;
  for (auto& [k, v] : written) {
    // A key with a space is quoted so that it stays one word in the script.
    bool spaced = k.find(' ') != std::string::npos;
    header_sets += "set " + (spaced ? "\"" + k + "\"" : k) + " " + std::to_string(v) + "\n";
  }
  std::string include_line;
  if (!prefix.empty()) include_line = "include \"" + prefix.string() + "\"\n";
  for (auto& [k, v] : prefix_script.sets) {
    bool spaced = k.find(' ') != std::string::npos;
    // Each run's script states the prefix's values ahead of the include line. The final script
    // does not use this text, as it holds the prefix's lines themselves.
    include_line = "set " + (spaced ? "\"" + k + "\"" : k) + " " + std::to_string(v) + "\n" + include_line;
  }

  const int parallel = job_count(jobs);
  // The search can stop only between batches. Four runs per process keep the processes busy, at
  // the cost of finishing up to a batch after a hit: 8 processes make batches of 32.
  const std::size_t batch = static_cast<std::size_t>(parallel) * 4;
  std::optional<std::size_t> found;
  std::size_t tried = 0, wins_in_batch = 0, failed = 0;
  std::string first_failure;
  for (std::size_t begin = 0; begin < drags.size() && !found; begin += batch) {
    const std::size_t end = std::min(drags.size(), begin + batch);
    std::vector<LevelRun> runs;
    std::vector<Job> batch_jobs;
    for (std::size_t i = begin; i < end; ++i) {
      LevelRun run{level, scratch.path() / ("drag" + std::to_string(i) + ".txt"), run_sets, std::nullopt,
                   "drag" + std::to_string(i)};
      // The temporary stream closes at the end of this statement, so the script is complete on
      // disk before run_jobs starts.
      std::ofstream(run.script) << header_sets << include_line << shot_lines(weapon, at, drags[i]) << "at "
                                << fmt(end_at) << " end\n";
      batch_jobs.push_back(with_data(headless_job(game, run, scratch.path())));
      runs.push_back(std::move(run));
    }
    // The loop below pairs results[k] with runs[k], so it relies on results coming in the order of
    // the jobs, not the order in which they finish.
    auto results = run_jobs(batch_jobs, parallel);
    for (std::size_t k = 0; k < runs.size(); ++k) {
      ++tried;
      RunOutcome o = read_outcome(runs[k], scratch.path());
      if (results[k].status != 0 || o.report.is_null()) {
        // A failed run does not stop the sweep; only the first reason is kept, for the case that
        // every run fails.
        ++failed;
        if (first_failure.empty())
          first_failure = results[k].error.empty() ? last_line(o.err) : results[k].error;
        continue;
      }
      bool ok = false;
      if (mission) {
        const nlohmann::json* m = mission_in(o.report, mission);
        // The mission must be both completed and saved, and one of kind "won" also needs the
        // level's win. A mission absent from the report counts as not reached.
        ok = m && (*m)["completed"] == true && (*m)["saved"] == true &&
             ((*m)["kind"] != "won" || o.report["result"] == "win");
      } else {
        ok = o.report["result"] == "win";
      }
      if (ok) {
        ++wins_in_batch;
        // Keeps the lowest index, whichever process finished first, so the number of processes
        // does not change the script. The rest of the batch is still counted in `wins_in_batch`.
        if (!found) found = begin + k;
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string goal = mission ? "mission " + std::to_string(mission) : std::string("a win");
  // When every run failed, the sweep says nothing about the level, so this is reported as an error
  // and not as "none found".
  if (failed && failed == tried) {
    std::cerr << "aim_search: no run finished: " << first_failure << '\n';
    return 2;
  }
  if (!found) {
    std::cerr << "aim_search: level " << level << ", " << weapon << ": none of " << drags.size()
              << " drags gives " << goal << " (" << fmt(seconds, 1) << " s, " << parallel << " processes)\n";
    return 1;
  }
  const Drag& d = drags[*found];
  std::ostringstream script;
  script << "# Level " << level << ", "
         << (mission ? "mission " + std::to_string(mission) : std::string("won")) << ": " << weapon << " at "
         << fmt(d.angle, 1) << " degrees";
  if (throws) script << ", power " << fmt(d.power);
  script << " (found by aim_search)\n";
  // The prefix is copied in rather than included, so the result can be moved without the prefix
  // file.
  script << header_sets << prefix_body(prefix) << shot_lines(weapon, at, d) << "at " << fmt(end_at)
         << " end\n";
  if (out_arg.empty()) {
    // The script alone goes to standard output; messages go to standard error, so the output can
    // be redirected into a file.
    std::cout << script.str() << std::flush;
  } else {
    std::ofstream out(out_arg, std::ios::binary | std::ios::trunc);
    out << script.str();
    if (!out) {
      std::cerr << "aim_search: cannot write " << out_arg << '\n';
      return 2;
    }
  }
  // The drag number is counted from 1. No earlier batch had a hit, or the loop would have ended
  // there, so the count of hits covers all the drags tried.
  std::cerr << "aim_search: level " << level << ", " << weapon << ": drag " << (*found + 1) << " of "
            << drags.size() << " gives " << goal << " (angle " << fmt(d.angle, 1);
  if (throws) std::cerr << ", power " << fmt(d.power);
  std::cerr << "; " << wins_in_batch << " of the " << tried << " tried do); " << fmt(seconds, 1) << " s with "
            << parallel << " processes\n";
  return 0;
}
