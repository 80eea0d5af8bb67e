/*
 * Drives coroutines through game time. Starting one wraps it in a task and runs it to its first
 * wait, which records the suspended leaf, a deadline and the current frame; the per-frame pass
 * compares these with the clock and resumes the leaf. Nested routines share their parent's task
 * and hand control to each other directly, so only the innermost one is ever resumed from here.
 */
#include "platform/time/routine.hpp"

#include <algorithm>

#include "platform/object/behaviour.hpp"
#include "platform/object/world.hpp"

namespace engine {

namespace {
// A clock at 1.99999995 still meets a deadline of 2.0, so rounding in summed frame times does not
// cost an extra frame.
constexpr double kTimeEpsilon = 1e-7;
RoutineScheduler* g_scheduler_for_awaiters = nullptr;
}  // namespace

// A finished nested routine continues its parent at once. A root has no continuation, and the
// no-op handle returns control to run().
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  if (auto c = h.promise().continuation) return c;
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  child.task = parent.promise().task;
  child.continuation = parent;
  return handle_;
}

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
  RoutineTask* t = h.promise().task;
  t->leaf = h;
  const Clock& clock = g_scheduler_for_awaiters->world().clock();
  t->wait.kind = kind;
  // For NextFrame this deadline is stored but not consulted; wait_frame alone decides.
  t->wait.until = (kind == WaitCondition::Kind::Unscaled ? clock.unscaled_time() : clock.time()) + seconds;
  t->wait_frame = clock.frame();
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& t : tasks_)
    if (t->root) t->root.destroy();
}

void RoutineScheduler::start(Behaviour& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return;
  auto task = std::make_unique<RoutineTask>();
  task->owner = &owner;
  task->root = h;
  task->leaf = h;
  h.promise().task = task.get();
  RoutineTask& ref = *task;
  tasks_.push_back(std::move(task));
  // A routine started on a hidden object never runs, as with any of its hooks.
  if (!owner.game_object().active_in_hierarchy()) {
    // The coroutine stays suspended at its start until the next resume_due() or stop_all()
    // destroys it; pending() counts it meanwhile.
    ref.cancelled = true;
    return;
  }
  run(ref);
}

void RoutineScheduler::run(RoutineTask& t) {
  // A running routine may start another, so the outer value is restored afterwards instead of
  // being cleared.
  RoutineScheduler* outer = g_scheduler_for_awaiters;
  g_scheduler_for_awaiters = this;
  t.running = true;
  t.leaf.resume();
  t.running = false;
  g_scheduler_for_awaiters = outer;
  if (t.root.done()) t.done = true;
  if (t.done || t.cancelled) {
    t.root.destroy();
    t.root = {};
    t.done = true;
  }
  // Erasing during a pass would shift the indices resume_due() is walking, so it compacts once at
  // its end.
  if (!in_pass_) compact();
}

// A running coroutine cannot be destroyed from inside itself, so it is only flagged and run()
// destroys it. Entries stay in the list, which keeps this callable in the middle of a pass.
void RoutineScheduler::stop_all(const Behaviour& owner) {
  for (auto& t : tasks_) {
    if (t->owner != &owner || t->done) continue;
    if (t->running) {
      t->cancelled = true;  // destroyed as soon as it suspends
    } else {
      if (t->root) t->root.destroy();
      t->root = {};
      t->done = true;
    }
  }
}

void RoutineScheduler::resume_due() {
  in_pass_ = true;
  const Clock& clock = world_.clock();
  std::size_t n = tasks_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineTask& t = *tasks_[i];
    if (t.done || t.running) continue;
    if (t.cancelled) {
      t.root.destroy();
      t.root = {};
      t.done = true;
      continue;
    }
    if (clock.frame() <= t.wait_frame) continue;
    bool due = true;
    if (t.wait.kind == WaitCondition::Kind::Scaled)
      due = clock.time() + kTimeEpsilon >= t.wait.until;
    else if (t.wait.kind == WaitCondition::Kind::Unscaled)
      due = clock.unscaled_time() + kTimeEpsilon >= t.wait.until;
    if (due) run(t);
  }
  in_pass_ = false;
  compact();
}

void RoutineScheduler::compact() {
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](auto& t) { return t->done; }), tasks_.end());
}

std::size_t RoutineScheduler::pending() const {
  return std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->done; });
}

}  // namespace engine
