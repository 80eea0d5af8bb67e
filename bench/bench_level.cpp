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
#include "weapons/item_manager.hpp"
#include "weapons/laser_gun.hpp"

namespace {

std::filesystem::path fresh_store(const char* name) {
  auto p = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove(p);
  return p;
}

// The level scene playing level `level` from a fresh store in which its tutorial was seen.
struct LevelScene {
  std::filesystem::path path;
  engine::PrefStore prefs;
  engine::World world;

  LevelScene(int level, const char* store) : path(fresh_store(store)), prefs(path) {
    engine::Audio::set_enabled(false);
    prefs.set_int("tutorial" + std::to_string(level), 1);
    engine::World::set_current(&world);
    world.set_prefs(&prefs);
    zorbelin::game_hooks().install(world);
    world.set_scene_builder([](engine::World& w, const std::string& name) {
      engine::TreeBuilder(w).build_scene(*engine::Resources::get().scene(name));
    });
    zorbelin::LevelController::levelCurrent = level;
  }
  ~LevelScene() { std::filesystem::remove(path); }
  void start() { world.load_scene_now("Game"); }
};

void BM_LevelFrameWhileAiming(benchmark::State& state) {
  LevelScene scene(static_cast<int>(state.range(0)), "zorbelin-bench-level.db");
  scene.prefs.set_int("Tracer", 5);  // six segments
  scene.prefs.set_int("Length", 5);
  scene.start();
  engine::World& world = scene.world;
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
}
BENCHMARK(BM_LevelFrameWhileAiming)->Arg(8)->Arg(9)->Arg(10)->Unit(benchmark::kMicrosecond);

// One headless frame of a level on fire: a molotov's worth of pieces burning on the ground twice over
// (twelve flames, their animations and physics), and a blast always in progress — its flash, ring,
// debris and smoke, its trigger area and its screen shake — one going off every 0.6 s in the air above
// the shooter, where it reaches nothing.
void BM_LevelFrameFireAndBlast(benchmark::State& state) {
  LevelScene scene(static_cast<int>(state.range(0)), "zorbelin-bench-fire.db");
  scene.start();
  engine::World& world = scene.world;
  for (int i = 0; i < 10; ++i) world.run_frame(1.0 / 60);
  auto* items = zorbelin::ItemManager::instance.get();
  for (int i = 0; i < 12; ++i)
    engine::instantiate(items->explosion_fire, {-7.5f + 0.3f * static_cast<float>(i), 4.0f, 0},
                        engine::Quat::from_euler({-90, 0, 0}));
  for (int i = 0; i < 120; ++i) world.run_frame(1.0 / 60);
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 36 == 0) engine::instantiate(items->explosion_bom, {-6, 3.5f, 0}, engine::Quat{});
    world.run_frame(1.0 / 60);
  }
  int flames = 0, blasts = 0;
  world.visit([&](engine::GameObject& o) {
    flames += o.name() == "explosion_fire";
    blasts += o.name() == "explosion_bom";
    return true;
  });
  state.counters["flames"] = flames;
  state.counters["blasts"] = blasts;
}
BENCHMARK(BM_LevelFrameFireAndBlast)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
