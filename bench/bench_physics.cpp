// The cost of our physics layer over raw Box2D, on a busy level: 300 liquid droplets in a box, 20
// six-part rag-dolls on hinges and 30 loose boxes, stepped 0.02 s at a time.
//
// BM_StepRaw builds the scene straight in a b2World; BM_StepWrapped builds it from objects with
// Rigidbody2D, colliders and HingeJoint2D, steps it through World::run_frame (sync, step, write-back,
// contact hooks on every droplet, box and rag-doll part) and so measures what the game pays. Each
// iteration plays the first two seconds of a fresh scene, while the liquid still sloshes; the items
// per second are physics steps per second.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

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

std::unique_ptr<World> build_wrapped() {
  auto w = std::make_unique<World>();
  World::set_current(w.get());
  for (const Wall& wall : kWalls) {
    GameObject& o = w->create("Wall");
    o.set_tag("Wall");
    o.transform().set_position({wall.at, 0});
    o.add_component<BoxCollider2D>().set_size(wall.size);
  }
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

}  // namespace

BENCHMARK_MAIN();
