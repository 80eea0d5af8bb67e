// The cost of our physics layer over raw Box2D, on a busy level: 300 liquid droplets in a box, 20
// six-part rag-dolls on hinges and 30 loose boxes, stepped 0.02 s at a time.
//
// BM_StepRaw builds the scene straight in a b2World; BM_StepWrapped builds it from objects with
// Rigidbody2D, colliders and HingeJoint2D, steps it through World::run_frame (sync, step, write-back,
// contact hooks on every droplet, box and rag-doll part) and so measures what the game pays. Each
// iteration plays the first two seconds of a fresh scene, while the liquid still sloshes; the items
// per second are physics steps per second. BM_PoolStepVsRaw is a pool of the game's droplets.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "objects/liquid.hpp"
#include "platform/data/resources.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/circle_collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/hinge_joint_2d.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace {

using namespace engine;

constexpr int kSteps = 100;
constexpr float kStep = 0.02f;
constexpr int kDroplets = 300;
constexpr int kRagdolls = 20;
constexpr int kBoxes = 30;
constexpr float kDropletRadius = 0.1f;

// The scene, as plain numbers both builders read.
struct Part {
  Vec2 offset;  // from the rag-doll's torso
  Vec2 size;    // box; a circle when y is 0 (x is the radius)
  Vec2 hinge;   // where the part hangs on the torso, relative to the part
};
const Part kParts[6] = {
    {{0, 0}, {0.4f, 0.8f}, {0, 0}},             // torso
    {{0, 0.6f}, {0.2f, 0}, {0, -0.2f}},         // head
    {{-0.3f, 0.1f}, {0.15f, 0.5f}, {0, 0.2f}},  // arms
    {{0.3f, 0.1f}, {0.15f, 0.5f}, {0, 0.2f}},
    {{-0.12f, -0.7f}, {0.15f, 0.6f}, {0, 0.25f}},  // legs
    {{0.12f, -0.7f}, {0.15f, 0.6f}, {0, 0.25f}},
};
struct Wall {
  Vec2 at, size;
};
const Wall kWalls[3] = {{{0, -0.5f}, {22, 1}}, {{-10.5f, 6}, {1, 12}}, {{10.5f, 6}, {1, 12}}};

Vec2 droplet_at(int i) {
  return {-9.6f + 0.22f * static_cast<float>(i % 20), 0.3f + 0.22f * static_cast<float>(i / 20)};
}
Vec2 ragdoll_at(int i) {
  return {-1.5f + 1.1f * static_cast<float>(i % 10), 2 + 2.5f * static_cast<float>(i / 10)};
}
Vec2 box_at(int i) {
  return {-2 + 0.8f * static_cast<float>(i % 15), 7.5f + 0.8f * static_cast<float>(i / 15)};
}

int touching(b2World& w) {
  int n = 0;
  for (b2Contact* c = w.GetContactList(); c; c = c->GetNext()) n += c->IsTouching();
  return n;
}

// --- raw Box2D

b2Body* raw_body(b2World& w, b2BodyType type, Vec2 at) {
  b2BodyDef def;
  def.type = type;
  def.position.Set(at.x, at.y);
  def.angularDamping = 0.05f;
  return w.CreateBody(&def);
}

void raw_fixture(b2Body* b, Vec2 size, float mass) {
  b2FixtureDef def;
  b2PolygonShape box;
  b2CircleShape circle;
  float area;
  if (size.y == 0) {
    circle.m_radius = size.x;
    def.shape = &circle;
    area = kPi * size.x * size.x;
  } else {
    box.SetAsBox(size.x / 2, size.y / 2);
    def.shape = &box;
    area = size.x * size.y;
  }
  def.density = mass / area;
  def.friction = 0.4f;
  b->CreateFixture(&def);
}

std::unique_ptr<b2World> build_raw() {
  auto w = std::make_unique<b2World>(b2Vec2(0, -9.81f));
  for (const Wall& wall : kWalls) raw_fixture(raw_body(*w, b2_staticBody, wall.at), wall.size, 0);
  for (int i = 0; i < kDroplets; ++i)
    raw_fixture(raw_body(*w, b2_dynamicBody, droplet_at(i)), {kDropletRadius, 0}, 1);
  for (int r = 0; r < kRagdolls; ++r) {
    b2Body* torso = nullptr;
    for (const Part& p : kParts) {
      b2Body* b = raw_body(*w, b2_dynamicBody, ragdoll_at(r) + p.offset);
      raw_fixture(b, p.size, 1);
      if (!torso) {
        torso = b;
        continue;
      }
      b2RevoluteJointDef def;
      b2Vec2 anchor = b->GetWorldPoint({p.hinge.x, p.hinge.y});
      def.Initialize(torso, b, anchor);
      w->CreateJoint(&def);
    }
  }
  for (int i = 0; i < kBoxes; ++i) raw_fixture(raw_body(*w, b2_dynamicBody, box_at(i)), {0.5f, 0.5f}, 1);
  return w;
}

void BM_StepRaw(benchmark::State& state) {
  int touching_at_end = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<b2World> w = build_raw();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i)
      w->Step(kStep, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
    state.PauseTiming();
    touching_at_end = touching(*w);
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
  // The same in both: the two builds make the same simulation.
  state.counters["touching"] = touching_at_end;
}
BENCHMARK(BM_StepRaw)->Unit(benchmark::kMillisecond);

// --- through the layer

// What the game's droplets, boxes and body parts do on a contact: look at the other body's tag.
int g_hooks = 0;

struct TagWatcher : Behaviour {
  int hits = 0;
  void on_collision_begin(const Contact& c) override {
    ++g_hooks;
    if (c.other_body_object().compare_tag("IronBox") || c.other_body_object().compare_tag("Body_Zombie"))
      ++hits;
  }
  void on_collision_end(const Contact& c) override {
    ++g_hooks;
    if (c.other_body_object().compare_tag("Wood")) --hits;
  }
  void on_trigger_begin(const Contact& c) override {
    if (c.other_object->compare_tag("DestroyTrigger")) ++hits;
  }
};

GameObject& wrapped_part(World& w, const std::string& name, GameObject* parent, Vec2 at, Vec2 size,
                         float mass) {
  GameObject& o = w.create(name, parent);
  o.transform().set_position({at, 0});
  Rigidbody2D& rb = o.add_component<Rigidbody2D>();
  rb.set_mass(mass);
  if (size.y == 0)
    o.add_component<CircleCollider2D>().set_radius(size.x);
  else
    o.add_component<BoxCollider2D>().set_size(size);
  o.add_component<TagWatcher>();
  return o;
}

// The box's walls as level objects.
void add_walls(World& w) {
  for (const Wall& wall : kWalls) {
    GameObject& o = w.create("Wall");
    o.set_tag("Wall");
    o.transform().set_position({wall.at, 0});
    o.add_component<BoxCollider2D>().set_size(wall.size);
  }
}

std::unique_ptr<World> build_wrapped() {
  auto w = std::make_unique<World>();
  World::set_current(w.get());
  add_walls(*w);
  GameObject& pool = w->create("Pool");
  for (int i = 0; i < kDroplets; ++i)
    wrapped_part(*w, "Droplet", &pool, droplet_at(i), {kDropletRadius, 0}, 1).set_tag("Water");
  for (int r = 0; r < kRagdolls; ++r) {
    GameObject& zombie = w->create("Zombie");
    zombie.set_tag("Zombie_1");
    GameObject* torso = nullptr;
    for (const Part& p : kParts) {
      GameObject& part =
          wrapped_part(*w, torso ? "Leg" : "Torso", &zombie, ragdoll_at(r) + p.offset, p.size, 1);
      part.set_tag("Body_Zombie");
      if (!torso) {
        torso = &part;
        continue;
      }
      HingeJoint2D& h = part.add_component<HingeJoint2D>();
      h.set_connected_body(torso->get_component<Rigidbody2D>());
      h.set_anchor(p.hinge);
    }
  }
  for (int i = 0; i < kBoxes; ++i)
    wrapped_part(*w, "Box", nullptr, box_at(i), {0.5f, 0.5f}, 1).set_tag("IronBox");
  w->run_frame(0);  // start hooks; no step yet
  return w;
}

void BM_StepWrapped(benchmark::State& state) {
  int touching_at_end = 0;
  g_hooks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<World> w = build_wrapped();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) w->run_frame(kStep);
    state.PauseTiming();
    touching_at_end = touching(w->system<PhysicsWorld>().box2d());
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
  state.counters["touching"] = touching_at_end;
  state.counters["hooks_per_step"] =
      static_cast<double>(g_hooks) / static_cast<double>(state.iterations() * kSteps);
}
BENCHMARK(BM_StepWrapped)->Unit(benchmark::kMillisecond);

// --- a pool of the game's own droplets

// 300 droplets poured from the water template (Water on each, Liquid switching the pool's camera) a
// metre above the floor of the box of walls above, against the same droplets and walls built straight
// in a b2World, side by side: each iteration is one 0.02 s frame of the world (one step) and then one
// raw step. Every half second a third of the droplets, a different third each time, are thrown up in
// both, so the pool never settles. The time is the world's frame; `raw_us` the raw step, `ratio` the
// frame over it, `ours_us` the frame less what Box2D's own timer counted inside b2World::Step.
constexpr int kPoolDroplets = 300;
constexpr int kStirEvery = 25;  // steps

Vec2 stir_velocity(int droplet, int stir) {
  if ((droplet + stir) % 3 != 0) return {};
  return {droplet % 2 ? 1.5f : -1.5f, 5};
}

void BM_PoolStepVsRaw(benchmark::State& state) {
  auto w = std::make_unique<World>();
  World::set_current(w.get());
  add_walls(*w);
  auto data = std::make_shared<TemplateData>();
  data->name = data->file = "bench pool";
  data->tree = {{"template", "level/pool_water"},
                {"children",
                 {{{"name", "Droplets"},
                   {"components",
                    {{{"type", "LiquidFill"},
                      {"size", {20, 0.2 * kPoolDroplets / 100}},
                      {"count", kPoolDroplets}}}}}}}};
  GameObject& pool = instantiate(Prefab(data), {0, 1, 0}, Quat{});
  auto* liquid = pool.get_component<zorbelin::Liquid>();
  std::vector<Rigidbody2D*> drops;
  for (auto& r : liquid->rig_water) drops.push_back(r.get());

  // The raw world, from the walls' numbers and the droplets as the template made them.
  b2World raw(b2Vec2(0, -9.81f));
  for (const Wall& wall : kWalls) {
    b2Body* b = raw_body(raw, b2_staticBody, wall.at);
    b2PolygonShape box;
    box.SetAsBox(wall.size.x / 2, wall.size.y / 2);
    b2FixtureDef def;
    def.shape = &box;
    def.friction = 0.4f;
    b->CreateFixture(&def);
  }
  std::vector<b2Body*> raw_drops;
  for (Rigidbody2D* d : drops) {
    auto* circle = d->game_object().get_component<CircleCollider2D>();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    Vec3 at = d->game_object().transform().position();
    def.position.Set(at.x, at.y);
    def.linearDamping = d->linear_drag();
    def.angularDamping = d->angular_drag();
    def.fixedRotation = true;
    b2Body* b = raw.CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = circle->radius();
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.friction = circle->friction();
    fd.restitution = circle->bounciness();
    fd.density = d->mass() / (kPi * shape.m_radius * shape.m_radius);
    b->CreateFixture(&fd);
    raw_drops.push_back(b);
  }
  w->run_frame(0);

  using WallClock = std::chrono::steady_clock;
  auto secs = [](WallClock::time_point a, WallClock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  };
  const float step = static_cast<float>(Clock::kFixedStep);
  b2World& ours = w->system<PhysicsWorld>().box2d();
  double frame_s = 0, raw_s = 0, box2d_ms = 0;
  int n = 0, stirs = 0, camera_on = 0;
  auto one = [&](bool timed) {
    if (n++ % kStirEvery == 0) {
      for (std::size_t i = 0; i < drops.size(); ++i)
        if (Vec2 v = stir_velocity(static_cast<int>(i), stirs); v != Vec2{}) {
          drops[i]->set_velocity(v);
          raw_drops[i]->SetLinearVelocity({v.x, v.y});
        }
      ++stirs;
    }
    auto t0 = WallClock::now();
    w->run_frame(step);
    auto t1 = WallClock::now();
    raw.Step(step, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
    auto t2 = WallClock::now();
    if (!timed) return secs(t0, t1);
    frame_s += secs(t0, t1);
    raw_s += secs(t1, t2);
    box2d_ms += ours.GetProfile().step;
    camera_on += liquid->camera_on();
    return secs(t0, t1);
  };
  for (int i = 0; i < 100; ++i) one(false);  // two seconds: poured and churning
  for (auto _ : state) state.SetIterationTime(one(true));
  const double it = static_cast<double>(state.iterations());
  int moving = 0;
  for (Rigidbody2D* d : drops)
    moving += std::fabs(d->velocity().x) > 0.1f || std::fabs(d->velocity().y) > 0.1f;
  state.counters["droplets"] = static_cast<double>(drops.size());
  state.counters["raw_us"] = raw_s / it * 1e6;
  state.counters["ratio"] = raw_s > 0 ? frame_s / raw_s : 0;
  state.counters["ours_us"] = (frame_s - box2d_ms / 1000) / it * 1e6;
  state.counters["moving"] = moving;
  state.counters["touching"] = touching(ours);
  state.counters["raw_touching"] = touching(raw);
  state.counters["camera_on"] = camera_on / it;
  w.reset();
  World::set_current(nullptr);
}
BENCHMARK(BM_PoolStepVsRaw)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
