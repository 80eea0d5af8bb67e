// Timed routines: C++20 coroutines that wait in game time and resume on the main loop.
//
//   Routine WaitBone(float t) { co_await wait(t); ... }
//   start_routine(WaitBone(2.5f));
//
// A routine runs synchronously until its first wait, then resumes in the routine phase of a later
// frame. It belongs to the behaviour it was started on and ends, without running its remaining steps,
// when that behaviour's object is destroyed or hidden. A routine may co_await another Routine, which
// runs as part of it.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Behaviour;
class World;
struct RoutineTask;

class Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle release() { return std::exchange(handle_, {}); }

  // Nested routine: `co_await Other();` runs Other now, inside this routine's task.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

// What a waiting routine waits for.
struct WaitCondition {
  enum class Kind { Scaled, Unscaled, NextFrame } kind = Kind::NextFrame;
  double until = 0;
};

struct RoutineTask {
  Behaviour* owner = nullptr;
  Routine::Handle root;
  std::coroutine_handle<> leaf;  // the innermost coroutine that is suspended on a wait
  WaitCondition wait;
  std::int64_t wait_frame = 0;  // frame in which the wait began: never resumed in that same frame
  bool done = false;
  bool cancelled = false;
  bool running = false;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(World& world) : world_(world) {}
  ~RoutineScheduler();
  void start(Behaviour& owner, Routine routine);
  void stop_all(const Behaviour& owner);
  // Resumes every routine whose wait is over. Routines started during the pass wait for a later frame.
  void resume_due();
  std::size_t pending() const;

  // Used by the awaiters.
  World& world() { return world_; }

 private:
  void run(RoutineTask& t);
  void compact();

  World& world_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  bool in_pass_ = false;
};

// Awaitables.
struct WaitAwaiter {
  WaitCondition::Kind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
// Scaled game time: frozen while the time scale is 0.
inline WaitAwaiter wait(double seconds) {
  return {WaitCondition::Kind::Scaled, seconds};
}
inline WaitAwaiter wait_unscaled(double seconds) {
  return {WaitCondition::Kind::Unscaled, seconds};
}
inline WaitAwaiter next_frame() {
  return {WaitCondition::Kind::NextFrame, 0};
}

}  // namespace engine
