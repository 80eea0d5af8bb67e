/*
 * Drives a World by hand, one fixed frame at a time, and checks what its objects, behaviours,
 * clock, events and tweens have done afterwards. Two helper behaviours do the observing: Recorder
 * writes its hook calls into a log owned by the test, and Announcer raises world events that are
 * read back with their stamps. Within a frame the expected logs rely on this order: start hooks,
 * physics steps, frame hooks, then pending destruction. The frame is shorter than the 0.02 s
 * physics step, so whether a step runs depends on time left over from earlier frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/type_registry.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/object/world.hpp"
#include "platform/time/tween.hpp"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Records every hook it sees, prefixed with its own name.
struct Recorder : Behaviour {
  // Null until recorder() or the test sets it. Hooks that run before that are dropped, which is
  // why most logs below begin with "start" and not "created".
  std::vector<std::string>* out = nullptr;
  std::string id;
  void note(const char* what) {
    if (out) out->push_back(id + ":" + what);
  }
  void on_created() override { note("created"); }
  void on_start() override { note("start"); }
  void on_frame() override { note("frame"); }
  void on_physics_step() override { note("step"); }
  void on_destroyed() override { note("destroyed"); }
};

// The component keeps a pointer to the log, not a copy, so the log must live as long as the
// component can still report.
Recorder& recorder(GameObject& o, std::vector<std::string>& out, std::string id) {
  auto& r = o.add_component<Recorder>();
  r.out = &out;
  r.id = std::move(id);
  // add_component runs on_created at once; these tests set the log before the first frame
  return r;
}

TEST(ObjectModel, HookOrderAcrossFrames) {
  std::vector<std::string> log;  // outlives the world, whose teardown still reports
  World world;
  GameObject& a = world.create("a");
  world.begin_build();  // so that on_created sees the fields set
  recorder(a, log, "a");
  world.end_build();
  world.run_frame(kFrame);  // 1/60 s: no physics step yet (0.0167 < 0.02)
  world.run_frame(kFrame);  // accumulator 0.033: one step
  EXPECT_EQ(log, (std::vector<std::string>{"a:created", "a:start", "a:frame", "a:step", "a:frame"}));
}

// Raises an event from every hook it runs, named after the hook.
struct Announcer : Behaviour {
  void on_start() override { world().emit("start"); }
  void on_physics_step() override { world().emit("step"); }
  void on_frame() override { world().emit("frame"); }
};

// Whatever a frame raises carries that frame's number and end time, in a physics step (which runs
// before the frame's time moves on) as in a first-frame or frame hook; what happens between frames
// reads the time now. Frames count from the scene's load.
TEST(ObjectModel, EventsAreStampedWithTheFrameTheyHappenIn) {
  World world;
  world.load_scene_now("Empty");
  // The Announcer goes in after the scene load, so the "scene" event comes first and carries frame
  // 0.
  world.create("a").add_component<Announcer>();
  world.run_frame(kFrame);  // 1: start, frame
  world.run_frame(kFrame);  // 2: step (the first 0.02 s), frame
  world.emit("between");
  // Two frames leave 0.0333 - 0.02 = 0.0133 s in the accumulator. Half a frame adds 0.0083 s,
  // giving 0.0217 s, so the third frame still gets its one step.
  world.clock().set_time_scale(0.5f);
  world.run_frame(kFrame);  // 3: half a frame's time
  struct Stamp {
    std::string type;
    std::int64_t frame;
    double t;
  };
  const std::vector<Stamp> expected = {
      {"scene", 0, 0},        {"start", 1, 1 / 60.0},   {"frame", 1, 1 / 60.0},  {"step", 2, 2 / 60.0},
      {"frame", 2, 2 / 60.0}, {"between", 2, 2 / 60.0}, {"step", 3, 2.5 / 60.0}, {"frame", 3, 2.5 / 60.0},
  };
  const Json& events = world.events().events();
  // Stops the test on a size mismatch, because the loop below indexes events by the length of
  // expected.
  ASSERT_EQ(events.size(), expected.size()) << events.dump();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(events[i].dump());
    EXPECT_EQ(events[i]["type"], expected[i].type);
    EXPECT_EQ(events[i]["frame"], expected[i].frame);
    EXPECT_NEAR(events[i]["t"].get<double>(), expected[i].t, 1e-4);
  }
}

TEST(ObjectModel, BehaviourAddedDuringFrameStartsNextFrame) {
  struct Spawner : Behaviour {
    std::vector<std::string>* out = nullptr;
    // Limits the spawn to one object; without it the second frame would add another and change the
    // log.
    bool done = false;
    void on_frame() override {
      if (done) return;
      done = true;
      // on_created has already run when add_component returns, with out still null, so the
      // expected log has no "late:created".
      auto& r = world().create("late").add_component<Recorder>();
      r.out = out;
      r.id = "late";
    }
  };
  std::vector<std::string> log;  // outlives the world, whose teardown still reports
  World world;
  world.create("s").add_component<Spawner>().out = &log;
  world.run_frame(kFrame);
  EXPECT_TRUE(log.empty()) << "a behaviour created in on_frame must not get its own on_frame in that frame";
  world.run_frame(kFrame);
  // The second frame brings the accumulator to 0.033 s, so the new object gets a step too, and its
  // start hook comes before it.
  EXPECT_EQ(log, (std::vector<std::string>{"late:start", "late:step", "late:frame"}));
}

TEST(ObjectModel, DeferredDestroyAndDestroyAfterSeconds) {
  std::vector<std::string> log;  // outlives the world, whose teardown still reports
  World world;
  GameObject& now = world.create("now");
  GameObject& child = world.create("child", &now);
  GameObject& later = world.create("later");
  // Refs are used because the plain references dangle once the objects are destroyed; a Ref can
  // still be asked and reads as null.
  Ref<GameObject> r_now(now), r_child(child), r_later(later);
  recorder(child, log, "child");

  world.destroy(now);
  world.destroy(now);  // twice does nothing
  world.destroy(later, 0.5f);
  EXPECT_TRUE(r_now) << "destroy is deferred to the end of the frame";
  EXPECT_TRUE(now.destroy_pending());
  EXPECT_TRUE(child.destroy_pending()) << "children are marked with their parent";
  world.run_frame(kFrame);
  EXPECT_FALSE(r_now);
  EXPECT_FALSE(r_child) << "destroying a parent destroys its children";
  EXPECT_EQ(log.back(), "child:destroyed");
  // The frame run above counts as the first, so 28 more make 29, one short of the 0.5 s delay.
  for (int i = 0; i < 28; ++i) world.run_frame(kFrame);  // 29 frames: 0.483 s
  EXPECT_TRUE(r_later);
  world.run_frame(kFrame);  // 30 frames: 0.5 s
  EXPECT_FALSE(r_later);
}

TEST(ObjectModel, RefReadsNullAfterBehaviourOrObjectIsGone) {
  World world;
  GameObject& o = world.create("o");
  // Declared after the world, unlike in the other tests: the only Recorder is destroyed in the
  // frame below, before teardown could make it write here.
  std::vector<std::string> log;
  Ref<Recorder> rb(recorder(o, log, "r"));
  Ref<GameObject> ro(o);
  // Destroys the component alone; its object must survive with the component no longer found on
  // it.
  world.destroy(*rb);
  world.run_frame(kFrame);
  EXPECT_FALSE(rb);
  EXPECT_TRUE(ro);
  EXPECT_EQ(o.get_component<Recorder>(), nullptr);
}

TEST(ObjectModel, ReparentKeepsWorldPositionUnderScaledParent) {
  World world;
  GameObject& parent = world.create("parent");
  parent.transform().set_local_position({2, 1, 0});
  parent.transform().set_local_scale({2, 0.5f, 1});
  parent.transform().set_local_euler({0, 0, 90});
  GameObject& o = world.create("o");
  o.transform().set_local_position({3, 4, 0});
  o.transform().set_local_scale({1, 1, 1});

  // To stay at (3, 4) the local position has to change: (3, 4) - (2, 1) = (1, 3), turned back by
  // 90 degrees is (3, -1), and divided by the scale (2, 0.5) is (1.5, -2).
  o.set_parent(&parent, true);
  Vec3 p = o.transform().position();
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.y, 4, 1e-5);
  Vec3 s = o.transform().lossy_scale();
  EXPECT_NEAR(s.x, 1, 1e-5);
  EXPECT_NEAR(s.y, 1, 1e-5);

  GameObject& q = world.create("q");
  q.transform().set_local_position({1, 0, 0});
  q.set_parent(&parent, false);  // keeps local values: lands at parent + R(90) * (2, 0)
  EXPECT_NEAR(q.transform().position().x, 2, 1e-5);
  EXPECT_NEAR(q.transform().position().y, 3, 1e-5);
}

TEST(ObjectModel, SiblingIndexAndPaths) {
  World world;
  GameObject& canvas = world.create("Canvas");
  GameObject& item = world.create("item", &canvas);
  world.create("bullet", &item);
  GameObject& grenade = world.create("grenade", &item);
  EXPECT_EQ(grenade.sibling_index(), 1);
  EXPECT_EQ(world.find_path("/Canvas/item/grenade"), &grenade);
  // "#n" picks a child by sibling index instead of by name, and can be mixed with names in one
  // path.
  EXPECT_EQ(canvas.find("item/#1"), &grenade);
  EXPECT_EQ(grenade.path(), "/Canvas/item/grenade");
  // Moving grenade to the front pushes bullet to index 1, so "#0" must now find grenade.
  grenade.set_sibling_index(0);
  EXPECT_EQ(item.find("#0"), &grenade);
  EXPECT_EQ(world.find_path("/Canvas/nothing"), nullptr);
  EXPECT_EQ(canvas.find("item/#7"), nullptr);
}

TEST(ObjectModel, FindByTagSeesActiveObjectsOnly) {
  World world;
  GameObject& a = world.create("a");
  GameObject& b = world.create("b");
  GameObject& parent = world.create("parent");
  GameObject& c = world.create("c", &parent);
  // The three share a tag but differ in state: a is hidden itself, c is hidden through its parent,
  // and b stays visible.
  for (GameObject* o : {&a, &b, &c}) o->set_tag("Zombie_1");
  world.create("d").set_tag("zombie_1");  // tags are case-sensitive
  a.set_active(false);
  parent.set_active(false);
  EXPECT_EQ(world.find_with_tag("Zombie_1"), &b);
  EXPECT_EQ(world.find_all_with_tag("Zombie_1"), std::vector<GameObject*>{&b});
  parent.set_active(true);
  EXPECT_EQ(world.find_all_with_tag("Zombie_1"), (std::vector<GameObject*>{&b, &c}));
}

TEST(ObjectModel, HiddenObjectGetsNoHooksAndItsCreationWaitsUntilShown) {
  std::vector<std::string> log;  // outlives the world, whose teardown still reports
  World world;
  GameObject& o = world.create("o");
  // Must come before the component is added, since on an active object on_created would run at
  // once and be lost with out still null.
  o.set_active(false);
  recorder(o, log, "o");
  world.run_frame(kFrame);
  EXPECT_TRUE(log.empty());
  o.set_active(true);
  world.run_frame(kFrame);
  // "o:created" does appear here, because the hook waited until the log was set. The step is there
  // because physics time also built up during the hidden frame.
  EXPECT_EQ(log, (std::vector<std::string>{"o:created", "o:start", "o:step", "o:frame"}));
}

TEST(ObjectModel, TimeScaleZeroFreezesScaledTimeAndPhysics) {
  std::vector<std::string> log;  // outlives the world, whose teardown still reports
  World world;
  recorder(world.create("o"), log, "o");
  world.clock().set_time_scale(0);
  for (int i = 0; i < 30; ++i) world.run_frame(kFrame);
  EXPECT_EQ(world.clock().time(), 0.0);
  EXPECT_NEAR(world.clock().unscaled_time(), 0.5, 1e-9);
  EXPECT_EQ(std::count(log.begin(), log.end(), "o:step"), 0);
  // Frame hooks keep running at time scale 0; only scaled time and physics stop.
  EXPECT_EQ(std::count(log.begin(), log.end(), "o:frame"), 30);
  world.clock().set_time_scale(1);
  for (int i = 0; i < 60; ++i) world.run_frame(kFrame);
  EXPECT_EQ(std::count(log.begin(), log.end(), "o:step"), 50) << "one second is fifty 0.02 s steps";
}

TEST(ObjectModel, TweenMovesWithDelayAndEaseAndEndsWithItsObject) {
  World world;
  GameObject& o = world.create("o");
  bool done = false;
  // In frames of 1/60 s the delay takes 15 and the move 30, so the three loops of 15 end at the
  // start, the middle and the end of the move.
  world.tweens().move(o, {10, 0, 0}, 0.5f).delay(0.25f).ease(Ease::InOutExpo).on_complete([&] {
    done = true;
  });
  for (int i = 0; i < 15; ++i) world.run_frame(kFrame);
  EXPECT_NEAR(o.transform().position().x, 0, 1e-4) << "nothing moves during the delay";
  for (int i = 0; i < 15; ++i) world.run_frame(kFrame);
  EXPECT_NEAR(o.transform().position().x, 5, 1e-3) << "half way through an in-out ease is half way";
  for (int i = 0; i < 15; ++i) world.run_frame(kFrame);
  EXPECT_NEAR(o.transform().position().x, 10, 1e-4);
  EXPECT_TRUE(done);

  GameObject& p = world.create("p");
  // Still running when its object is destroyed, so an active count of 0 shows that the tween was
  // dropped with it. The first tween has already finished.
  world.tweens().scale_to(p, {2, 2, 1}, 1.0f);
  world.destroy(p);
  world.run_frame(kFrame);
  EXPECT_EQ(world.tweens().active(), 0u);
}

TEST(ObjectModel, ScaleFromJumpsThenReturns) {
  World world;
  GameObject& o = world.create("o");
  o.transform().set_local_scale({1, 1, 1});
  world.tweens().scale_from(o, {3, 3, 1}, 0.5f).unscaled();
  world.clock().set_time_scale(0);  // unscaled tweens run on while the game is frozen
  world.run_frame(kFrame);
  // One frame is only 1/30 of the 0.5 s tween, so the scale must still be close to the 3 it jumped
  // to.
  EXPECT_GT(o.transform().local_scale().x, 2.5f);
  // 41 frames in all make 0.68 s, past the tween's end.
  for (int i = 0; i < 40; ++i) world.run_frame(kFrame);
  EXPECT_NEAR(o.transform().local_scale().x, 1, 1e-5);
}

}  // namespace

namespace {

TEST(ObjectModel, ZeroDepthScaleKeepsThePlaneInvertible) {
  // Panels grow "to (1, 1, 0)": children placed in world space must still land where they are put.
  World world;
  GameObject& panel = world.create("panel");
  // A z scale of 0 makes the full 3D matrix singular, so a plain inverse would not exist. The x
  // and y parts must still be undone: (3 - 1) / 2 = 1 and (5 - 1) / 2 = 2.
  panel.transform().set_local_scale({2, 2, 0});
  panel.transform().set_local_position({1, 1, 0});
  GameObject& star = world.create("star", &panel);
  star.transform().set_position({3, 5, 0});
  EXPECT_NEAR(star.transform().local_position().x, 1, 1e-5);
  EXPECT_NEAR(star.transform().local_position().y, 2, 1e-5);
  EXPECT_NEAR(star.transform().position().x, 3, 1e-5);
  EXPECT_NEAR(star.transform().position().y, 5, 1e-5);
}

}  // namespace
