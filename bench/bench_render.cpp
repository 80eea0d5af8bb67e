// One rendered frame at 1280 x 720 in a real window (Xvfb without a display): 1,000 sprites from
// SVG art, 200 line segments and 50 outlined labels, plus the frame's own update. `Batched` keeps
// each texture's sprites together in draw order, as a scene with per-kind sorting orders does;
// `Interleaved` alternates textures sprite by sprite, which the shared atlas keeps to the same few
// draw calls. `Build` is the engine's own share of a batched frame: the update, the draw list and
// the batching, without handing the triangles to the renderer. `Pool` is a pool of droplets with its
// camera on and off.
//
// `WindowStart` starts the game in a process of its own (this program run with --probe) and times
// it from main() to the first frame shown, then its frames and its memory, beside an empty SDL
// window started and cleared the same way in the same run: the anchors the game's figures are read
// against.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "level_scene.hpp"

#include "objects/liquid.hpp"
#include "platform/data/resources.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/display.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/pool_camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/ui_rect.hpp"

using namespace engine;

namespace {

constexpr int kSprites = 1000, kLines = 50, kSegmentsPerLine = 4, kLabels = 50, kArt = 8;

std::string numbered(const char* prefix, int i) {
  std::string s = prefix;
  s.append(std::to_string(i));
  return s;
}

struct Spin : Behaviour {
  float speed = 30;
  void on_frame() override {
    transform().set_local_euler({0, 0, transform().local_euler().z + speed * world().clock().delta_time()});
  }
};

// A few shapes with gradients and strokes, written once into a folder of the benchmark's own.
std::filesystem::path write_art() {
  auto dir = std::filesystem::temp_directory_path() / (numbered("zb-bench-render-", getpid()));
  std::filesystem::create_directories(dir);
  for (int i = 0; i < kArt; ++i) {
    std::ofstream svg(dir / (numbered("part", i) + ".svg"));
    int hue = 40 * i;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
        << "<defs><linearGradient id='g'><stop offset='0' stop-color='hsl(" << hue << ",70%,60%)'/>"
        << "<stop offset='1' stop-color='hsl(" << hue << ",70%,30%)'/></linearGradient></defs>"
        << "<rect x='8' y='8' width='84' height='84' rx='" << 6 * i
        << "' fill='url(#g)' stroke='#222' stroke-width='5'/>"
        << "<circle cx='50' cy='50' r='18' fill='#fff' opacity='0.5'/></svg>";
  }
  return dir;
}

void build_scene(World& world, const std::filesystem::path& art, bool interleaved) {
  world.create("Main Camera").add_component<Camera>();
  for (int i = 0; i < kSprites; ++i) {
    int kind = i % kArt;
    GameObject& o = world.create(numbered("sprite", i));
    o.transform().set_position(
        {-8.5f + 17.0f * ((i * 37) % kSprites) / kSprites, -4.5f + 9.0f * (i % 97) / 97.0f, 0});
    auto& r = o.add_component<SpriteRenderer>();
    r.sprite = Sprite((art / (numbered("part", kind) + ".svg")).string());
    r.size = {0.4f + 0.05f * kind, 0.4f + 0.05f * kind};
    r.sorting_order = interleaved ? 0 : kind;
    if (i % 10 == 0) o.add_component<Spin>().speed = 20.0f + i % 40;
  }
  for (int i = 0; i < kLines; ++i) {
    auto& l = world.create(numbered("laser", i)).add_component<LineRenderer>();
    for (int k = 0; k <= kSegmentsPerLine; ++k)
      l.positions.push_back({-8 + 0.3f * i + 1.5f * k, std::sin(0.7f * (i + k)) * 4, 0});
    l.start_width = 0.08f;
    l.end_width = 0.02f;
    l.end_color = {1, 0.2f, 0.2f, 0.6f};
    l.sorting_order = 20;
  }
  GameObject& canvas = world.create("Canvas");
  canvas.add_component<Canvas>();
  for (int i = 0; i < kLabels; ++i) {
    GameObject& o = world.create(numbered("txt", i), &canvas);
    o.transform().set_local_position({-560.0f + 230 * (i % 5), 300.0f - 60 * (i / 5), 0});
    o.add_component<UiRect>().size = {220, 50};
    auto& label = o.add_component<Label>();
    label.text = i % 2 ? numbered("Coins ", 100 * i) : numbered("x", i);
    label.font_size = 32;
    label.outline = 2;
  }
}

// A plain window for measuring: no vsync, fixed size. None (the benchmark skipped) without a display.
auto open_display(benchmark::State& state) {
  std::string why;
  DisplaySettings settings;
  settings.vsync = false;
  settings.resizable = false;
  auto display = Display::open(settings, why);
  if (!display) state.SkipWithError(why.c_str());
  return display;
}

enum class Measure { Batched, Interleaved, Build };

void render_frames(benchmark::State& state, Measure what) {
  const bool interleaved = what == Measure::Interleaved;
  auto display = open_display(state);
  if (!display) return;
  auto art = write_art();
  {
    World world;
    build_scene(world, art, interleaved);
    for (int i = 0; i < 3; ++i) {  // the first frames rasterise the art and the texts
      display->poll_events(world);
      world.run_frame(1.0 / 60);
      display->render(world);
    }
    for (auto _ : state) {
      display->poll_events(world);
      world.run_frame(1.0 / 60);
      if (what == Measure::Build)
        display->scene().build(world, Input::of(world).viewport());
      else
        display->render(world);
    }
    state.counters["draw_calls"] = static_cast<double>(display->scene().frame().draw_calls());
    state.counters["triangles"] = static_cast<double>(display->scene().frame().triangle_count());
    state.SetLabel(display->renderer_name() + numbered(" ", display->pixel_width()) + "x" +
                   std::to_string(display->pixel_height()));
  }
  std::filesystem::remove_all(art);
}

void BM_RenderFrameBatched(benchmark::State& state) {
  render_frames(state, Measure::Batched);
}
void BM_RenderFrameInterleaved(benchmark::State& state) {
  render_frames(state, Measure::Interleaved);
}
void BM_RenderFrameBuild(benchmark::State& state) {
  render_frames(state, Measure::Build);
}
BENCHMARK(BM_RenderFrameBatched)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFrameInterleaved)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFrameBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pool of 300 droplets from the water template in a basin of walls, filling the view's lower half,
// rendered with its camera on (every half second a third of the droplets are thrown up, so the pool
// never settles and its picture is redrawn every frame) and off (settled: the last picture is shown).
// The time is the rendered frame alone, the world's update left out; `redraws` is the camera's per
// frame.
GameObject& spawn(const char* tmpl, Vec2 at, Vec3 scale) {
  auto& o = instantiate(Prefab(Resources::get().template_named(tmpl)), {at.x, at.y, 0}, Quat{});
  o.transform().set_local_scale(scale);
  return o;
}

void BM_RenderPool(benchmark::State& state) {
  const bool camera_on = state.range(0) != 0;
  auto display = open_display(state);
  if (!display) return;
  World world;
  World::set_current(&world);
  world.create("Main Camera").add_component<Camera>();
  spawn("level/wall", {0, -4.25f}, {12, 0.5f, 1});
  spawn("level/wall", {-4.6f, -2.5f}, {0.3f, 3.5f, 1});
  spawn("level/wall", {4.6f, -2.5f}, {0.3f, 3.5f, 1});
  auto data = std::make_shared<TemplateData>();
  data->name = data->file = "bench pool";
  data->tree = {{"template", "level/pool_water"},
                {"children",
                 {{{"name", "Droplets"},
                   {"components", {{{"type", "LiquidFill"}, {"size", {8.8f, 1.4f}}, {"count", 300}}}}}}}};
  GameObject& pool = instantiate(Prefab(data), {0, -3.5f, 0}, Quat{});
  auto* liquid = pool.get_component<zorbelin::Liquid>();
  auto* cam = pool.child(0)->get_component<PoolCamera>();
  int frame = 0, stirs = 0;
  auto update = [&] {
    if (camera_on && frame % 30 == 0) {
      for (std::size_t i = 0; i < liquid->rig_water.size(); ++i)
        if ((i + static_cast<std::size_t>(stirs)) % 3 == 0)
          liquid->rig_water[i]->set_velocity({i % 2 ? 1.5f : -1.5f, 5});
      ++stirs;
    }
    ++frame;
    display->poll_events(world);
    world.run_frame(1.0 / 60);
  };
  // Camera on: two seconds of stirring first. Off: until it settles, at most a minute.
  for (int i = 0; i < 60 * 60 && (i < 120 || (!camera_on && liquid->camera_on())); ++i) {
    update();
    display->render(world);
  }
  if (liquid->camera_on() != camera_on) {
    state.SkipWithError(camera_on ? "the pool settled" : "the pool did not settle");
    return;
  }
  using WallClock = std::chrono::steady_clock;
  int redraws = cam->redraws(), on = 0;
  for (auto _ : state) {
    update();
    on += liquid->camera_on();
    auto t0 = WallClock::now();
    display->render(world);
    state.SetIterationTime(std::chrono::duration<double>(WallClock::now() - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["redraws"] = (cam->redraws() - redraws) / n;
  state.counters["camera_on"] = on / n;
  state.counters["droplets"] = static_cast<double>(liquid->rig_water.size());
  state.counters["draw_calls"] = static_cast<double>(display->scene().frame().draw_calls());
  state.SetLabel(display->renderer_name() + (cam->cuts_field() ? " field cut" : " soft blobs"));
  World::set_current(nullptr);
}
BENCHMARK(BM_RenderPool)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("camera_on")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// ---- Start, frame and memory of the game's window against an empty one ----

using ProbeClock = std::chrono::steady_clock;
constexpr int kProbeFrames = 240;

double ms_since(ProbeClock::time_point t0) {
  return std::chrono::duration<double, std::milli>(ProbeClock::now() - t0).count();
}

long resident_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// What a probe prints: "start_ms frame_ms rss_kb".
struct ProbeResult {
  double start_ms = 0, frame_ms = 0;
  long rss_kb = 0;
};

// An SDL window as small as a program can make it: a window, a renderer, clear and present.
int probe_empty(ProbeClock::time_point t0) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                        SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!r) return 1;
  auto frame = [&] {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(r, 40, 60, 90, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
  };
  frame();
  double start = ms_since(t0);
  std::vector<double> frames;
  for (int i = 0; i < kProbeFrames; ++i) {
    auto f0 = ProbeClock::now();
    frame();
    frames.push_back(ms_since(f0));
  }
  std::printf("%.3f %.4f %ld\n", start, median(frames), resident_kb());
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return 0;
}

// The game as the player starts it: the home screen, or level 8 (`level`) with the player aiming.
int probe_game(ProbeClock::time_point t0, int level) {
  // As the game's own start does, before its store starts a thread.
  Display::prepare_process();
  const char* kept = std::getenv("ZB_BENCH_STORE");
  bench_support::LevelScene scene(level ? level : 1, "zorbelin-bench-start.db", kept ? kept : "");
  scene.prefs.set_int("Tracer", 5);
  std::string why;
  DisplaySettings settings;
  settings.vsync = false;
  settings.resizable = false;
  World& world = scene.world;
  // As the game starts: the scene is built and its first frame played while the renderer starts.
  auto display = Display::open(settings, why, [&](int w, int h) {
    Viewport& view = Input::of(world).viewport();
    view.width = w;
    view.height = h;
    scene.start(level ? "Game" : "Level");
    world.run_frame(1.0 / 60);
  });
  if (!display) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  display->sync_viewport(world);
  auto frame = [&] {
    display->poll_events(world);
    world.run_frame(1.0 / 60);
    display->render(world);
  };
  display->poll_events(world);
  display->render(world);
  double start = ms_since(t0);
  auto& input = Input::of(world);
  auto at = [&](float x, float y) { return input.viewport().world_to_screen({x, y}); };
  if (level) input.queue({PointerEvent::Kind::Down, at(0, 1)});
  for (int i = 0; i < 60; ++i) frame();  // the opening tweens settle, the aim guide is up
  std::vector<double> frames;
  float x = -2;
  for (int i = 0; i < kProbeFrames; ++i) {
    x = x > 4 ? -2 : x + 0.01f;
    if (level) input.queue({PointerEvent::Kind::Move, at(x, 1.5f)});
    auto f0 = ProbeClock::now();
    frame();
    frames.push_back(ms_since(f0));
  }
  std::printf("%.3f %.4f %ld\n", start, median(frames), resident_kb());
  return 0;
}

std::string g_self;

ProbeResult run_probe(const std::string& kind, benchmark::State& state) {
  int out[2];
  ProbeResult r;
  if (pipe(out) != 0) {
    state.SkipWithError("pipe");
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string flag = "--probe=" + kind;
  char* argv[] = {g_self.data(), flag.data(), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, g_self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  if (spawned == 0) waitpid(pid, &status, 0);
  std::istringstream in(text);
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      !(in >> r.start_ms >> r.frame_ms >> r.rss_kb))
    state.SkipWithError(("the " + kind + " probe failed (no display?)").c_str());
  return r;
}

// Arg 0: the empty window; 1: the game's home screen; 8: level 8 while aiming. Arg 1 (the game's
// only): 0 starts with an empty art cache, 1 with the one the previous start left. Each start of the
// game follows a start of the empty window, so that the two meet the same load on a shared machine:
// the ratios are those of each pair, their median reported.
void BM_WindowStart(benchmark::State& state) {
  const int what = static_cast<int>(state.range(0));
  const bool warm = state.range(1) != 0;
  const auto cache = std::filesystem::temp_directory_path() / ("zb-bench-cache-" + std::to_string(getpid()));
  setenv("ZORBELIN_CACHE_DIR", cache.c_str(), 1);
  std::filesystem::remove_all(cache);
  const std::string kind = what == 0 ? "empty" : what == 1 ? "home" : "level" + std::to_string(what);
  // A second start finds the art cache and the store the first one left; a first start neither.
  const auto store = std::filesystem::temp_directory_path() / ("zb-bench-store-" + std::to_string(getpid()));
  auto remove_store = [&] { bench_support::remove_store(store); };
  remove_store();
  if (warm)
    setenv("ZB_BENCH_STORE", store.c_str(), 1);
  else
    unsetenv("ZB_BENCH_STORE");
  if (warm && what != 0) run_probe(kind, state);  // fills the cache and makes the store
  std::vector<double> frames, rss, start_ratio, frame_ratio, rss_over;
  for (auto _ : state) {
    if (!warm) std::filesystem::remove_all(cache);
    ProbeResult empty;
    if (what != 0) empty = run_probe("empty", state);
    ProbeResult r = run_probe(kind, state);
    state.SetIterationTime(r.start_ms / 1000.0);
    frames.push_back(r.frame_ms);
    rss.push_back(static_cast<double>(r.rss_kb) / 1024.0);
    if (what != 0 && empty.start_ms > 0 && empty.frame_ms > 0) {
      start_ratio.push_back(r.start_ms / empty.start_ms);
      frame_ratio.push_back(r.frame_ms / empty.frame_ms);
      rss_over.push_back(static_cast<double>(r.rss_kb - empty.rss_kb) / 1024.0);
    }
  }
  state.counters["frame_ms"] = median(frames);
  state.counters["rss_mb"] = median(rss);
  if (!start_ratio.empty()) {
    state.counters["start_x"] = median(start_ratio);
    state.counters["frame_x"] = median(frame_ratio);
    state.counters["rss_over_mb"] = median(rss_over);
  }
  std::filesystem::remove_all(cache);
  remove_store();
  unsetenv("ZB_BENCH_STORE");
}
BENCHMARK(BM_WindowStart)
    ->ArgNames({"what", "warm"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

// With --probe=KIND this program is one start of a window (see BM_WindowStart), not the benchmarks.
int main(int argc, char** argv) {
  auto t0 = ProbeClock::now();
  if (argc == 2 && std::strncmp(argv[1], "--probe=", 8) == 0) {
    std::string kind = argv[1] + 8;
    if (kind == "empty") return probe_empty(t0);
    if (kind == "home") return probe_game(t0, 0);
    if (kind.rfind("level", 0) == 0) return probe_game(t0, std::atoi(kind.c_str() + 5));
    return 2;
  }
  g_self = std::filesystem::read_symlink("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
