// Every shipped win solution replayed back to back in one process on one core, as the headless runner
// plays them: each level from a fresh store with its tutorial seen and its missions done, the script
// fed frame by frame at 1/60 s until the level is won (or the script ends). The figure is the whole batch;
// "won" counts the levels whose win panel showed, so that a solution that stops winning shows here too. And
// the busiest of the levels: the one whose solution's frames take longest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "level/game_controller.hpp"
#include "level_scene.hpp"
#include "platform/app/script.hpp"
#include "platform/data/resources.hpp"
#include "platform/time/wall_clock.hpp"

namespace {

using bench_support::LevelScene;

struct Solution {
  int level;
  engine::Script script;
};

std::vector<Solution> shipped_solutions() {
  const auto root = engine::Resources::get().root();
  const std::regex name(R"(Level ([1-9][0-9]*)\.json)");
  std::vector<Solution> out;
  for (const auto& e : std::filesystem::directory_iterator(root / "levels")) {
    std::smatch m;
    const std::string file = e.path().filename().string();
    if (!std::regex_match(file, m, name)) continue;
    const int n = std::stoi(m[1]);
    const auto script = root / "solutions" / ("Level " + std::to_string(n) + ".txt");
    if (std::filesystem::is_regular_file(script)) out.push_back({n, engine::Script::load(script)});
  }
  std::sort(out.begin(), out.end(), [](const Solution& a, const Solution& b) { return a.level < b.level; });
  return out;
}

constexpr double kFrame = 1.0 / 60;
constexpr double kLimit = 30;  // as the level checker's replays

// Plays one level's win solution from a fresh store; `frame` wraps each frame's run. Whether it won.
template <typename Frame>
bool replay(const Solution& s, Frame&& frame) {
  LevelScene scene(s.level, "zorbelin-bench-solutions.db");
  const std::string n = std::to_string(s.level);
  for (const std::string& key : {"mission_1_" + n, "mission_2_" + n}) scene.prefs.set_int(key, 1);
  for (const auto& [key, value] : s.script.sets) scene.prefs.set_int(key, value);
  scene.start();
  engine::ScriptPlayer player(s.script);
  auto won = [] {
    const auto* gc = zorbelin::GameController::instance.get();
    return gc && gc->pn_win && gc->pn_win->active_in_hierarchy();
  };
  // Until the win panel shows: what a script does after that is wait for its end line.
  for (long long f = 0; f * kFrame < kLimit && !won(); ++f) {
    if (!player.feed(scene.world, static_cast<double>(f) * kFrame)) break;
    frame([&] { scene.world.run_frame(kFrame); });
    engine::WallClock::advance(kFrame);
    scene.prefs.commit();
  }
  return won();
}

// The headless runner's clock for the length of a benchmark: virtual, stepped with the frames.
struct VirtualClock {
  VirtualClock() {
    engine::WallClock::use_virtual(*engine::WallClock::parse(engine::WallClock::kDefaultVirtualStart));
  }
  ~VirtualClock() { engine::WallClock::use_real(); }
};

void BM_ReplayAllWinSolutions(benchmark::State& state) {
  const std::vector<Solution> solutions = shipped_solutions();
  VirtualClock clock;
  long long frames = 0;
  int won = 0;
  for (auto _ : state) {
    frames = 0;
    won = 0;
    for (const Solution& s : solutions)
      won += replay(s, [&](auto&& run) {
        run();
        ++frames;
      });
  }
  state.counters["levels"] = static_cast<double>(solutions.size());
  state.counters["won"] = won;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_ReplayAllWinSolutions)->Unit(benchmark::kMillisecond)->Iterations(3);

// The busiest level: every win solution replayed with each frame timed; the level whose frames take
// longest on average is named, with its mean, its 99th percentile and the slowest frame of all.
void BM_BusiestLevelFrame(benchmark::State& state) {
  const std::vector<Solution> solutions = shipped_solutions();
  VirtualClock clock;
  int busiest = 0;
  double busiest_mean = 0, busiest_p99 = 0, worst = 0;
  for (auto _ : state) {
    for (const Solution& s : solutions) {
      std::vector<double> times;
      replay(s, [&](auto&& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      });
      if (times.empty()) continue;
      double sum = 0;
      for (double t : times) sum += t;
      const double mean = sum / static_cast<double>(times.size());
      std::sort(times.begin(), times.end());
      worst = std::max(worst, times.back());
      if (mean > busiest_mean) {
        busiest_mean = mean;
        busiest_p99 = times[times.size() * 99 / 100];
        busiest = s.level;
      }
    }
  }
  state.counters["busiest_level"] = busiest;
  state.counters["mean_us"] = busiest_mean * 1e6;
  state.counters["p99_us"] = busiest_p99 * 1e6;
  state.counters["worst_frame_us"] = worst * 1e6;
}
BENCHMARK(BM_BusiestLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
