// Headless frames of the level scene: a busy level while the player drags (the six-segment laser is
// cast and drawn, the shooter turns, the zombies' rag-dolls and the scene's bodies step), a level on
// fire, a level with a pool of 300 droplets, moving and settled, and frames that save progress on a
// disk whose syncs are slow; every shipped win solution back to back, and the busiest level.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "level/game_controller.hpp"
#include "level_scene.hpp"
#include "menus/level_controller.hpp"
#include "objects/liquid.hpp"
#include "platform/app/script.hpp"
#include "platform/audio/audio.hpp"
#include "platform/data/resources.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/prefs/pref_store.hpp"
#include "platform/render/pool_camera.hpp"
#include "platform/time/wall_clock.hpp"
#include "support/slow_sync_vfs.hpp"
#include "weapons/item_manager.hpp"
#include "weapons/laser_gun.hpp"

namespace {

using bench_support::LevelScene;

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

// --- a pool of 300 droplets in a level
//
// Level 5 (the acid pit beside the tower) with a pool of water of its own, poured from the game's
// template into a basin far from the level, where nothing else reaches it. It keeps moving because
// every half second a third of its droplets (a different third each time) are thrown up; a settled
// pool is the same pool left alone until its camera goes off. Frames are 1/60 s, as the game runs:
// five physics steps in six frames.

constexpr engine::Vec2 kBasin{100, 100};
constexpr int kPoolDroplets = 300;
constexpr int kStirEvery = 30;  // frames
constexpr double kFrame = 1.0 / 60;

using WallClock = std::chrono::steady_clock;
double seconds_between(WallClock::time_point a, WallClock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Counts the fixed steps and adds up Box2D's own timer of each b2World::Step; created after the
// physics world, it runs right after its step.
struct StepProbe : engine::System {
  engine::PhysicsWorld& physics;
  int steps = 0;
  double box2d_ms = 0;
  explicit StepProbe(engine::World& w) : physics(w.system<engine::PhysicsWorld>()) {}
  void physics_step(float) override {
    ++steps;
    box2d_ms += physics.box2d().GetProfile().step;
  }
};

engine::GameObject& spawn(const char* tmpl, engine::Vec2 at, engine::Vec3 scale) {
  auto& o = engine::instantiate(engine::Prefab(engine::Resources::get().template_named(tmpl)),
                                {at.x, at.y, 0}, engine::Quat{});
  o.transform().set_local_scale(scale);
  return o;
}

// Whether the droplet moves as Liquid counts it.
bool moving(engine::Vec2 v) {
  return std::fabs(v.x) > zorbelin::Liquid::kMoving || std::fabs(v.y) > zorbelin::Liquid::kMoving;
}
engine::Vec2 stir_velocity(int droplet, int stir) {
  if ((droplet + stir) % 3 != 0) return {};
  return {droplet % 2 ? 1.5f : -1.5f, 5};
}

struct PoolLevel {
  LevelScene scene;
  zorbelin::Liquid* liquid = nullptr;
  int stirs = 0;

  // `droplets` 0: the basin without a pool.
  PoolLevel(int level, int droplets, const char* store) : scene(level, store) {
    scene.start();
    engine::World& world = scene.world;
    for (int i = 0; i < 10; ++i) world.run_frame(kFrame);
    spawn("level/wall", {kBasin.x, kBasin.y - 0.25f}, {6, 0.5f, 1});
    spawn("level/wall", {kBasin.x - 2.3f, kBasin.y + 2}, {0.3f, 4, 1});
    spawn("level/wall", {kBasin.x + 2.3f, kBasin.y + 2}, {0.3f, 4, 1});
    if (droplets > 0) {
      // 20 a row, poured from a metre above the basin's floor.
      auto data = std::make_shared<engine::TemplateData>();
      data->name = data->file = "bench pool";
      data->tree = {{"template", "level/pool_water"},
                    {"name", "bench_pool"},
                    {"children",
                     {{{"name", "Droplets"},
                       {"components",
                        {{{"type", "LiquidFill"},
                          {"size", {4, 0.2 * ((droplets + 19) / 20)}},
                          {"count", droplets}}}}}}}};
      auto& pool = engine::instantiate(engine::Prefab(data), {kBasin.x, kBasin.y + 1, 0}, engine::Quat{});
      liquid = pool.get_component<zorbelin::Liquid>();
    }
  }
  engine::World& world() { return scene.world; }
  std::vector<engine::Rigidbody2D*> droplets() const {
    std::vector<engine::Rigidbody2D*> out;
    if (liquid)
      for (const auto& r : liquid->rig_water)
        if (r) out.push_back(r.get());
    return out;
  }
  void stir() {
    if (!liquid) return;
    for (std::size_t i = 0; i < liquid->rig_water.size(); ++i)
      if (engine::Vec2 v = stir_velocity(static_cast<int>(i), stirs);
          v != engine::Vec2{} && liquid->rig_water[i])
        liquid->rig_water[i]->set_velocity(v);
    ++stirs;
  }
  int moving_droplets() const {
    int n = 0;
    for (engine::Rigidbody2D* r : droplets()) n += moving(r->velocity());
    return n;
  }
  int awake_droplets() const {
    int n = 0;
    for (engine::Rigidbody2D* r : droplets()) n += r->is_awake();
    return n;
  }
  bool camera_on() const { return liquid && liquid->camera_on(); }
};

// The same bodies, fixtures and joints as the level's Box2D world, in a b2World of their own, in the
// same order (Box2D keeps its lists newest first), with no contact listener.
struct RawMirror {
  std::unique_ptr<b2World> world;
  std::vector<b2Body*> droplets;  // in the pool's order
  int skipped_joints = 0;

  RawMirror(b2World& from, const std::vector<engine::Rigidbody2D*>& pool) {
    world = std::make_unique<b2World>(from.GetGravity());
    std::map<const engine::GameObject*, std::size_t> index;
    for (std::size_t i = 0; i < pool.size(); ++i) index[&pool[i]->game_object()] = i;
    droplets.assign(pool.size(), nullptr);
    std::vector<b2Body*> bodies;
    for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
    std::map<const b2Body*, b2Body*> copy;
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
      b2Body* b = *it;
      b2BodyDef d;
      d.type = b->GetType();
      d.position = b->GetPosition();
      d.angle = b->GetAngle();
      d.linearVelocity = b->GetLinearVelocity();
      d.angularVelocity = b->GetAngularVelocity();
      d.linearDamping = b->GetLinearDamping();
      d.angularDamping = b->GetAngularDamping();
      d.allowSleep = b->IsSleepingAllowed();
      d.awake = b->IsAwake();
      d.fixedRotation = b->IsFixedRotation();
      d.bullet = b->IsBullet();
      d.enabled = b->IsEnabled();
      d.gravityScale = b->GetGravityScale();
      b2Body* c = world->CreateBody(&d);
      std::vector<b2Fixture*> fixtures;
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
      for (auto f = fixtures.rbegin(); f != fixtures.rend(); ++f) {
        b2FixtureDef fd;
        fd.shape = (*f)->GetShape();
        fd.density = (*f)->GetDensity();
        fd.friction = (*f)->GetFriction();
        fd.restitution = (*f)->GetRestitution();
        fd.restitutionThreshold = (*f)->GetRestitutionThreshold();
        fd.isSensor = (*f)->IsSensor();
        fd.filter = (*f)->GetFilterData();
        c->CreateFixture(&fd);
        auto* collider = reinterpret_cast<engine::Collider2D*>((*f)->GetUserData().pointer);
        if (auto at = collider ? index.find(&collider->game_object()) : index.end(); at != index.end())
          droplets[at->second] = c;
      }
      if (b->GetType() == b2_dynamicBody) {  // masses are set, not taken from the densities
        b2MassData m;
        b->GetMassData(&m);
        c->SetMassData(&m);
      }
      copy[b] = c;
    }
    std::vector<b2Joint*> joints;
    for (b2Joint* j = from.GetJointList(); j; j = j->GetNext()) joints.push_back(j);
    for (auto it = joints.rbegin(); it != joints.rend(); ++it) {
      b2Joint* j = *it;
      if (j->GetType() == e_revoluteJoint) {
        auto* r = static_cast<b2RevoluteJoint*>(j);
        b2RevoluteJointDef d;
        d.localAnchorA = r->GetLocalAnchorA();
        d.localAnchorB = r->GetLocalAnchorB();
        d.referenceAngle = r->GetReferenceAngle();
        d.enableLimit = r->IsLimitEnabled();
        d.lowerAngle = r->GetLowerLimit();
        d.upperAngle = r->GetUpperLimit();
        d.enableMotor = r->IsMotorEnabled();
        d.motorSpeed = r->GetMotorSpeed();
        d.maxMotorTorque = r->GetMaxMotorTorque();
        add_joint(d, j, copy);
      } else if (j->GetType() == e_wheelJoint) {
        auto* w = static_cast<b2WheelJoint*>(j);
        b2WheelJointDef d;
        d.localAnchorA = w->GetLocalAnchorA();
        d.localAnchorB = w->GetLocalAnchorB();
        d.localAxisA = w->GetLocalAxisA();
        d.enableLimit = w->IsLimitEnabled();
        d.lowerTranslation = w->GetLowerLimit();
        d.upperTranslation = w->GetUpperLimit();
        d.enableMotor = w->IsMotorEnabled();
        d.motorSpeed = w->GetMotorSpeed();
        d.maxMotorTorque = w->GetMaxMotorTorque();
        d.stiffness = w->GetStiffness();
        d.damping = w->GetDamping();
        add_joint(d, j, copy);
      } else {
        ++skipped_joints;
      }
    }
  }
  void add_joint(b2JointDef& d, b2Joint* j, std::map<const b2Body*, b2Body*>& copy) {
    d.bodyA = copy[j->GetBodyA()];
    d.bodyB = copy[j->GetBodyB()];
    d.collideConnected = j->GetCollideConnected();
    world->CreateJoint(&d);
  }
  void stir(int stir) {
    for (std::size_t i = 0; i < droplets.size(); ++i)
      if (engine::Vec2 v = stir_velocity(static_cast<int>(i), stir); v != engine::Vec2{} && droplets[i])
        droplets[i]->SetLinearVelocity({v.x, v.y});
  }
  void step() {
    world->Step(static_cast<float>(engine::Clock::kFixedStep), engine::PhysicsWorld::kVelocityIterations,
                engine::PhysicsWorld::kPositionIterations);
  }
  int moving_droplets() const {
    int n = 0;
    for (b2Body* b : droplets) n += b && moving({b->GetLinearVelocity().x, b->GetLinearVelocity().y});
    return n;
  }
};

int touching(b2World& w) {
  int n = 0;
  for (b2Contact* c = w.GetContactList(); c; c = c->GetNext()) n += c->IsTouching();
  return n;
}

// Two seconds of stirring first, so that the measurement starts with the pool already churning.
void warm_up_stirred(PoolLevel& pl) {
  for (int i = 0; i < 120; ++i) {
    if (i % kStirEvery == 0) pl.stir();
    pl.world().run_frame(kFrame);
  }
}

// The whole headless frame against raw Box2D stepping the same bodies, side by side: each iteration
// runs one frame of the level and then steps the mirror as many times as the frame stepped, with the
// same droplets thrown up at the same frames. The time is the level's frame; `raw_us` is the mirror's
// per frame, `ratio` the frame over it.
void BM_LevelPoolFrameVsRaw(benchmark::State& state) {
  PoolLevel pl(static_cast<int>(state.range(0)), kPoolDroplets, "zorbelin-bench-pool.db");
  warm_up_stirred(pl);
  engine::World& world = pl.world();
  StepProbe& probe = world.system<StepProbe>();
  RawMirror raw(world.system<engine::PhysicsWorld>().box2d(), pl.droplets());
  double frame_s = 0, raw_s = 0;
  int frame = 0, camera_on = 0;
  for (auto _ : state) {
    if (frame++ % kStirEvery == 0) {
      pl.stir();
      raw.stir(pl.stirs - 1);
    }
    int before = probe.steps;
    auto t0 = WallClock::now();
    world.run_frame(kFrame);
    auto t1 = WallClock::now();
    for (int s = before; s < probe.steps; ++s) raw.step();
    auto t2 = WallClock::now();
    state.SetIterationTime(seconds_between(t0, t1));
    frame_s += seconds_between(t0, t1);
    raw_s += seconds_between(t1, t2);
    camera_on += pl.camera_on();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["droplets"] = static_cast<double>(pl.droplets().size());
  state.counters["raw_us"] = raw_s / n * 1e6;
  state.counters["ratio"] = raw_s > 0 ? frame_s / raw_s : 0;
  state.counters["moving"] = pl.moving_droplets();
  state.counters["raw_moving"] = raw.moving_droplets();
  state.counters["touching"] = touching(world.system<engine::PhysicsWorld>().box2d());
  state.counters["raw_touching"] = touching(*raw.world);
  state.counters["camera_on"] = camera_on / n;
  if (raw.skipped_joints) state.SetLabel(std::to_string(raw.skipped_joints) + " joints not mirrored");
}
BENCHMARK(BM_LevelPoolFrameVsRaw)->Arg(5)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Our own share of that frame: its time less what Box2D's own timer counted inside b2World::Step.
// What is left is the sync before the step, the write-back and contact hooks after it, every
// behaviour (the droplets', the pool's camera switching, the level's) and the routines.
void BM_LevelPoolOurShare(benchmark::State& state) {
  PoolLevel pl(static_cast<int>(state.range(0)), kPoolDroplets, "zorbelin-bench-pool.db");
  warm_up_stirred(pl);
  engine::World& world = pl.world();
  StepProbe& probe = world.system<StepProbe>();
  double frame_s = 0, box2d_s = 0;
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % kStirEvery == 0) pl.stir();
    double box2d_before = probe.box2d_ms;
    auto t0 = WallClock::now();
    world.run_frame(kFrame);
    auto t1 = WallClock::now();
    double in_step = (probe.box2d_ms - box2d_before) / 1000;
    state.SetIterationTime(std::max(0.0, seconds_between(t0, t1) - in_step));
    frame_s += seconds_between(t0, t1);
    box2d_s += in_step;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["droplets"] = static_cast<double>(pl.droplets().size());
  state.counters["frame_us"] = frame_s / n * 1e6;
  state.counters["box2d_us"] = box2d_s / n * 1e6;
  state.counters["moving"] = pl.moving_droplets();
}
BENCHMARK(BM_LevelPoolOurShare)->Arg(5)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A frame of the level with the settled pool (left alone until its camera went off, and then two
// seconds more) against the same level and basin without it: the second argument is the droplets.
// `box2d_us` is the part of the frame inside b2World::Step, by Box2D's own timer.
void BM_LevelFrameSettledPool(benchmark::State& state) {
  const int droplets = static_cast<int>(state.range(1));
  PoolLevel pl(static_cast<int>(state.range(0)), droplets, "zorbelin-bench-pool.db");
  engine::World& world = pl.world();
  int frames = 0;
  for (; frames < 60 * 60 && (frames < 60 || pl.camera_on()); ++frames) world.run_frame(kFrame);
  for (int i = 0; i < 120; ++i) world.run_frame(kFrame);
  if (droplets > 0 && pl.camera_on()) {
    state.SkipWithError("the pool did not settle");
    return;
  }
  StepProbe& probe = world.system<StepProbe>();
  for (auto _ : state) world.run_frame(kFrame);
  const double n = static_cast<double>(state.iterations());
  state.counters["box2d_us"] = probe.box2d_ms / n * 1e3;
  state.counters["contacts"] = world.system<engine::PhysicsWorld>().box2d().GetContactCount();
  state.counters["droplets"] = static_cast<double>(pl.droplets().size());
  state.counters["moving"] = pl.moving_droplets();
  state.counters["awake"] = pl.awake_droplets();
  state.counters["settled_after_s"] = droplets > 0 ? frames * kFrame : 0;
}
BENCHMARK(BM_LevelFrameSettledPool)->Args({5, 0})->Args({5, kPoolDroplets})->Unit(benchmark::kMicrosecond);

// Frames of level 8 on a disk whose every fsync takes the first argument's milliseconds (0: the
// machine's own disk). The second says what the frame does with the store: 0 nothing (the anchor),
// 1 saves as the frame of a kill does (its coin written, the store committed at the frame's end; the
// sync runs on the store's own thread), 2 saves and waits for the sync, as a frame did when the store
// synced on the main thread. `p99_us` and `worst_us` are the slow end of the frames measured,
// `over_300us` the share of frames over 0.3 ms, `wal_syncs` the syncs the disk saw meanwhile.
void BM_LevelFrameThatSaves(benchmark::State& state) {
  zbtest::SlowSyncVfs disk(std::chrono::milliseconds(state.range(0)));
  const int saving = static_cast<int>(state.range(1));
  LevelScene scene(8, "zorbelin-bench-save.db");
  scene.start();
  engine::World& world = scene.world;
  for (int i = 0; i < 60; ++i) {
    world.run_frame(kFrame);
    scene.prefs.commit();
  }
  scene.prefs.flush();
  const int syncs_before = disk.wal_syncs_finished();
  int coin = scene.prefs.get_int("coin", 0);
  std::vector<double> frame_s;
  frame_s.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = WallClock::now();
    if (saving > 0) {
      coin += 10;
      scene.prefs.set_int("coin", coin);
    }
    world.run_frame(kFrame);
    if (saving == 2) {
      scene.prefs.flush();
    } else {
      scene.prefs.commit();
    }
    frame_s.push_back(seconds_between(start, WallClock::now()));
  }
  std::sort(frame_s.begin(), frame_s.end());
  const auto over = std::count_if(frame_s.begin(), frame_s.end(), [](double s) { return s > 0.3e-3; });
  state.counters["p99_us"] = frame_s.empty() ? 0 : frame_s[frame_s.size() * 99 / 100] * 1e6;
  state.counters["worst_us"] = frame_s.empty() ? 0 : frame_s.back() * 1e6;
  state.counters["over_300us"] =
      frame_s.empty() ? 0 : static_cast<double>(over) / static_cast<double>(frame_s.size());
  state.counters["wal_syncs"] = disk.wal_syncs_finished() - syncs_before;
  scene.prefs.flush();
}
BENCHMARK(BM_LevelFrameThatSaves)
    ->Args({0, 0})
    ->Args({10, 1})
    ->Args({10, 2})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

// A scene's start, headless: the level select (its 90 buttons made from their template) and level 8,
// loaded into a fresh world on the store the previous start left and run for their first frame, as a
// start of the game does before it draws.
void BM_SceneStart(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const std::filesystem::path store = bench_support::fresh_store("zorbelin-bench-scene.db");
  for (auto _ : state) {
    std::optional<LevelScene> scene;
    scene.emplace(level == 0 ? 1 : level, "", store);
    scene->start(level == 0 ? "Level" : "Game");
    scene->world.run_frame(kFrame);
    state.PauseTiming();  // closing the store and tearing the scene down are not part of a start
    scene.reset();
    state.ResumeTiming();
  }
  bench_support::remove_store(store);
}
BENCHMARK(BM_SceneStart)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

// Every shipped win solution replayed back to back in one process on one core, as the headless runner
// plays them: each level from a fresh store with its tutorial seen and its missions done, the script
// fed frame by frame at 1/60 s until the level is won (or the script ends). The figure is the whole
// batch; "won" counts the levels whose win panel showed, so that a solution that stops winning shows
// here too. And the busiest of the levels: the one whose solution's frames take longest.

struct Solution {
  int level;
  engine::Script script;
};

// The number N of a "Level N.json" file name, or 0.
int level_of(const std::string& file) {
  const std::string head = "Level ", tail = ".json";
  if (file.size() <= head.size() + tail.size() || file.rfind(head, 0) != 0 ||
      file.compare(file.size() - tail.size(), tail.size(), tail) != 0)
    return 0;
  const std::string digits = file.substr(head.size(), file.size() - head.size() - tail.size());
  if (digits.empty() || digits.size() > 3 || digits[0] == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoi(digits);
}

std::vector<Solution> shipped_solutions() {
  const auto root = engine::Resources::get().root();
  std::vector<Solution> out;
  for (const auto& e : std::filesystem::directory_iterator(root / "levels")) {
    const int n = level_of(e.path().filename().string());
    if (n == 0) continue;
    const auto script = root / "solutions" / ("Level " + std::to_string(n) + ".txt");
    if (std::filesystem::is_regular_file(script)) out.push_back({n, engine::Script::load(script)});
  }
  std::sort(out.begin(), out.end(), [](const Solution& a, const Solution& b) { return a.level < b.level; });
  return out;
}

constexpr double kReplayLimit = 30;  // as the level checker's replays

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
  for (long long f = 0; f * kFrame < kReplayLimit && !won(); ++f) {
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
