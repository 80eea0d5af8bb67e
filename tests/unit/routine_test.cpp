/*
 * Checks when a behaviour's coroutines run, wait and end. Owner's routines append a word to a
 * shared list at each step, and the tests read that list as a trace after stepping the world by
 * fixed frames. start_routine runs a routine up to its first wait before it returns; the later
 * steps happen inside run_frame. Frame counts therefore stand for seconds: at 1/60 s each, 30
 * frames are 0.5 s.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/object/behaviour.hpp"
#include "platform/object/world.hpp"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Owner : Behaviour {
  std::vector<std::string>* out = nullptr;

  Routine Sequence(double first, double second) {
    out->push_back("begin");
    co_await wait(first);
    out->push_back("after first");
    co_await wait(second);
    out->push_back("end");
  }
  Routine Inner() {
    out->push_back("inner begin");
    co_await wait(0.1);
    out->push_back("inner end");
  }
  Routine Outer() {
    out->push_back("outer begin");
    co_await Inner();
    out->push_back("outer end");
  }
  Routine Unscaled() {
    co_await wait_unscaled(0.5);
    out->push_back("unscaled");
  }
  Routine HideSelf() {
    out->push_back("hiding");
    game_object().set_active(false);
    co_await wait(0.1);
    out->push_back("must not run");
  }
};

struct Fixture : ::testing::Test {
  std::vector<std::string> steps;  // outlives the owner, so a routine that outlived it would show here
  World world;
  // Members are initialised in the order written: make_owner() uses obj and the address of steps,
  // so both must stay above owner.
  GameObject& obj = world.create("owner");
  Owner& owner = make_owner();
  Owner& make_owner() {
    Owner& o = obj.add_component<Owner>();
    o.out = &steps;
    return o;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.run_frame(kFrame);
  }
};

using RoutineTest = Fixture;

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenResumesOnTime) {
  owner.start_routine(owner.Sequence(0.5, 0.25));
  EXPECT_EQ(steps, std::vector<std::string>{"begin"});
  frames(29);
  EXPECT_EQ(steps.size(), 1u);
  frames(1);  // 0.5 s
  EXPECT_EQ(steps.back(), "after first");
  frames(15);  // 0.75 s
  EXPECT_EQ(steps.back(), "end");
  EXPECT_EQ(world.routines().pending(), 0u);
}

TEST_F(RoutineTest, ZeroWaitResumesInALaterFrame) {
  owner.start_routine(owner.Sequence(0, 0));
  EXPECT_EQ(steps.size(), 1u);
  frames(1);
  EXPECT_EQ(steps.size(), 2u) << "one step per frame, never two waits in one frame";
  frames(1);
  EXPECT_EQ(steps.size(), 3u);
}

TEST_F(RoutineTest, NestedRoutineRunsInsideItsParent) {
  owner.start_routine(owner.Outer());
  EXPECT_EQ(steps, (std::vector<std::string>{"outer begin", "inner begin"}));
  // 6 frames are the inner wait of 0.1 s; the parent goes on in the same frame its child ends.
  frames(6);
  EXPECT_EQ(steps, (std::vector<std::string>{"outer begin", "inner begin", "inner end", "outer end"}));
}

TEST_F(RoutineTest, EndsWithoutItsRemainingStepsWhenItsObjectIsDestroyed) {
  owner.start_routine(owner.Sequence(0.1, 0.1));
  owner.start_routine(owner.Outer());
  world.destroy(obj);
  frames(30);
  EXPECT_EQ(steps, (std::vector<std::string>{"begin", "outer begin", "inner begin"}));
}

TEST_F(RoutineTest, EndsWhenItsObjectIsHiddenEvenFromInsideItself) {
  owner.start_routine(owner.HideSelf());
  frames(20);
  // Showing the object again must not revive the routine: hiding ended it, not paused it.
  obj.set_active(true);
  frames(20);
  EXPECT_EQ(steps, std::vector<std::string>{"hiding"});
}

TEST_F(RoutineTest, ScaledWaitsFreezeAtTimeScaleZeroUnscaledOnesDoNot) {
  owner.start_routine(owner.Sequence(0.2, 10));
  owner.start_routine(owner.Unscaled());
  // Set after both waits have begun, so the freeze must reach waits already pending.
  world.clock().set_time_scale(0);
  frames(60);
  EXPECT_EQ(steps, (std::vector<std::string>{"begin", "unscaled"}));
  world.clock().set_time_scale(1);
  // 12 frames are the whole 0.2 s: none of it passed during the frozen second.
  frames(12);
  EXPECT_EQ(steps.back(), "after first");
}

}  // namespace
