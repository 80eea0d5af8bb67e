// One frame of a busy scene: 2,000 objects with behaviours (a tenth of them moving, every one ticking)
// and 200 routines waiting on timers.
#include <benchmark/benchmark.h>

#include "platform/object/behaviour.hpp"
#include "platform/object/world.hpp"

using namespace engine;

namespace {

// Builds one world of 2,000 objects, then times its frames, each followed by a tag lookup. Spinner
// gives every object per-frame and per-step work, while Waiter's endless loop keeps a timer
// pending on the first 200.
struct Spinner : Behaviour {
  float angle = 0;
  bool moves = false;
  void on_frame() override {
    angle += 90.0f * world().clock().delta_time();
    if (moves) transform().set_local_euler({0, 0, angle});
  }
  void on_physics_step() override { angle += 0.001f; }
};

struct Waiter : Behaviour {
  Routine Loop(double period) {
    while (true) co_await wait(period);
  }
};

void BM_EngineFrame(benchmark::State& state) {
  World world;
  std::vector<GameObject*> parents;
  for (int i = 0; i < 2000; ++i) {
    // Groups of ten: obj20 is a root and obj21 to obj29 hang under it. Only roots move, so each
    // moving transform has nine children.
    GameObject* parent = i % 10 == 0 || parents.empty() ? nullptr : parents.back();
    GameObject& o = world.create("obj" + std::to_string(i), parent);
    if (i % 10 == 0) parents.push_back(&o);
    o.set_tag(i % 7 == 0 ? "Zombie_1" : "Untagged");
    o.add_component<Spinner>().moves = i % 10 == 0;
    if (i < 200) {
      auto& w = o.add_component<Waiter>();
      // Periods run from 0.25 to 0.74 s, four routines sharing each, which spreads the wake-ups
      // over many frames.
      w.start_routine(w.Loop(0.25 + 0.01 * (i % 50)));
    }
  }
  // The first frame runs before the timed loop, so one-off start-up work isn't measured.
  world.run_frame(1.0 / 60);
  for (auto _ : state) {
    world.run_frame(1.0 / 60);
    benchmark::DoNotOptimize(world.find_with_tag("Zombie_1"));
  }
  state.counters["routines"] = static_cast<double>(world.routines().pending());
  state.counters["behaviours"] = static_cast<double>(world.behaviour_count());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
