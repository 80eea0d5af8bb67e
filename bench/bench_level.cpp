// One headless frame of a busy level while the player drags: the six-segment laser is cast and drawn,
// the shooter turns, the zombies' rag-dolls and the scene's bodies step.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "level/game_hooks.hpp"
#include "menus/level_controller.hpp"
#include "platform/audio/audio.hpp"
#include "platform/data/resources.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/pref_store.hpp"
#include "weapons/laser_gun.hpp"

namespace {

void BM_LevelFrameWhileAiming(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  engine::Audio::set_enabled(false);
  auto path = std::filesystem::temp_directory_path() / "zorbelin-bench-level.db";
  std::filesystem::remove(path);
  engine::PrefStore prefs(path);
  prefs.set_int("tutorial" + std::to_string(level), 1);
  prefs.set_int("Tracer", 5);  // six segments
  prefs.set_int("Length", 5);
  engine::World world;
  engine::World::set_current(&world);
  world.set_prefs(&prefs);
  zorbelin::game_hooks().install(world);
  world.set_scene_builder([](engine::World& w, const std::string& name) {
    engine::TreeBuilder(w).build_scene(*engine::Resources::get().scene(name));
  });
  zorbelin::LevelController::levelCurrent = level;
  world.load_scene_now("Game");
  auto& input = engine::Input::of(world);
  auto at = [&](float x, float y) { return input.viewport().world_to_screen({x, y}); };
  input.queue({engine::PointerEvent::Kind::Down, at(0, 1)});
  for (int i = 0; i < 60; ++i) world.run_frame(1.0 / 60);
  float x = -2;
  std::size_t points = 0;
  for (auto _ : state) {
    x = x > 4 ? -2 : x + 0.01f;
    input.queue({engine::PointerEvent::Kind::Move, at(x, 1.5f)});
    world.run_frame(1.0 / 60);
    points = zorbelin::LaserGun::instance->lst_point_bullet->size();
  }
  state.counters["laser_points"] = static_cast<double>(points);
  std::filesystem::remove(path);
}
BENCHMARK(BM_LevelFrameWhileAiming)->Arg(8)->Arg(9)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
