/*
 * Owns the tree of scene objects, drives the life of their behaviours and runs one frame in a
 * fixed order. A behaviour enters through behaviour_attached, gets on_created at once or when the
 * outermost build ends, and gets on_start from run_start_hooks at the head of a frame. run_frame
 * then goes through physics steps, input, frame hooks, routines, tweens, destroys and a waiting
 * scene load. Destruction is deferred: destroy queues a request, and run_destroys calls the hooks
 * first and frees the memory after them. The flags created_, started_, live_ and removed_ keep
 * these steps from repeating.
 */
#include "platform/object/world.hpp"

#include <algorithm>
#include <cassert>

#include "platform/object/behaviour.hpp"
#include "platform/time/routine.hpp"
#include "platform/time/tween.hpp"

namespace engine {

namespace {
World* g_current = nullptr;
// Slack for rounding in summed frame times: a physics step or a destroy that falls 0.00000001 s
// short of being due still happens now.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

World* World::current() {
  return g_current;
}
void World::set_current(World* world) {
  g_current = world;
}
World& world() {
  assert(g_current && "no current world");
  return *g_current;
}

World::World()
    : routines_(std::make_unique<RoutineScheduler>(*this)), tweens_(std::make_unique<TweenRunner>(*this)) {
  // The first world built becomes the current one; a later world leaves it in place.
  if (!g_current) g_current = this;
}

World::~World() {
  // Hooks of the remaining objects run while the world is still whole.
  for (auto& r : roots_) destroy(*r);
  for (auto& d : destroys_) d.at = -1;
  run_destroys();
  roots_.clear();
  routines_.reset();
  systems_.clear();
  if (g_current == this) g_current = nullptr;
}

void World::emit(std::string type, Json fields) {
  events_.add(clock_.event_time(), clock_.scene_frame(), std::move(type), std::move(fields));
}

// --- objects

GameObject& World::create(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *obj;
  if (parent) {
    obj->parent_ = parent;
    obj->active_in_hierarchy_ = parent->active_in_hierarchy_;
    parent->children_.push_back(std::move(obj));
  } else {
    roots_.push_back(std::move(obj));
  }
  return ref;
}

// Without a delay the whole subtree is flagged pending at once, though hooks and freeing wait for
// run_destroys. A delayed request sets no flag, so a sooner one can still overtake it: destroy(o,
// 2) at time 10 is due at 12, a plain destroy(o) at 11 is due at 11, and the older entry is
// dropped once its Ref reads null.
void World::destroy(GameObject& object, float delay) {
  if (object.destroy_pending_) return;
  if (delay <= 0) {
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      o->destroy_pending_ = true;
      for (auto& c : o->children_) stack.push_back(c.get());
    }
  }
  destroys_.push_back({Ref<GameObject>(object), clock_.time_ + std::max(0.0f, delay)});
}

// The behaviour keeps getting its hooks until run_destroys takes it from this list, because
// removed_ is set there and not here.
void World::destroy(Behaviour& behaviour) {
  if (std::find(removed_behaviours_.begin(), removed_behaviours_.end(), &behaviour) ==
      removed_behaviours_.end())
    removed_behaviours_.push_back(&behaviour);
}

// Walks parents before children and siblings in order; pushing in reverse makes the first sibling
// come off the stack first. When fn returns false only that object's children are skipped, and the
// walk goes on. The stack holds raw pointers, so fn must not free objects.
void World::visit(const std::function<bool(GameObject&)>& fn) const {
  std::vector<GameObject*> stack;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!fn(*o)) continue;
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
}

GameObject* World::find_with_tag(std::string_view tag) const {
  GameObject* found = nullptr;
  visit([&](GameObject& o) {
    // Returning false does not end the walk, so after a hit the objects still on the stack are
    // refused one by one and the first match stands.
    if (found || !o.active_in_hierarchy()) return false;
    if (o.tag() == tag) found = &o;
    return !found;
  });
  return found;
}

std::vector<GameObject*> World::find_all_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  visit([&](GameObject& o) {
    if (!o.active_in_hierarchy()) return false;
    if (o.tag() == tag) out.push_back(&o);
    return true;
  });
  return out;
}

GameObject* World::find_by_name(std::string_view name) const {
  GameObject* found = nullptr;
  visit([&](GameObject& o) {
    if (found || !o.active_in_hierarchy()) return false;
    if (o.name() == name) found = &o;
    return !found;
  });
  return found;
}

// Splits "/Canvas/item/grenade" into the root name "Canvas" and the rest "item/grenade". Roots may
// share a name, so each match is tried until one resolves the rest.
GameObject* World::find_path(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (auto& r : roots_) {
    if (r->name() != first) continue;
    if (GameObject* o = r->find(rest)) return o;
  }
  return nullptr;
}

std::vector<std::unique_ptr<GameObject>>& World::siblings_of(GameObject& o) {
  return o.parent_ ? o.parent_->children_ : roots_;
}

// Moves ownership and the parent link only. The index counts positions after the object has left
// its old list: with siblings A, B, C, moving A to 2 leaves B, C and then gives B, C, A. A
// negative or too large index appends.
void World::reparent(GameObject& o, GameObject* new_parent, int index) {
  auto& from = siblings_of(o);
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == &o; });
  assert(it != from.end());
  std::unique_ptr<GameObject> owned = std::move(*it);
  from.erase(it);
  o.parent_ = new_parent;
  // Looked up again because siblings_of follows parent_, which has just changed.
  auto& to = siblings_of(o);
  if (index < 0 || index > static_cast<int>(to.size())) index = static_cast<int>(to.size());
  to.insert(to.begin() + index, std::move(owned));
}

// --- behaviours and activation

void World::begin_build() {
  ++build_depth_;
}

void World::end_build() {
  assert(build_depth_ > 0);
  if (--build_depth_ > 0) return;
  std::vector<Behaviour*> batch;
  // Swapped out first, so a hook that opens a build of its own fills a fresh list instead of the
  // one being walked.
  batch.swap(to_create_);
  for (Behaviour* b : batch) {
    // Behaviours on hidden objects are passed over here and get on_created from
    // object_activation_changed when shown. An earlier hook in this batch may already have caused
    // that, hence the created_ test.
    if (b->removed_ || b->created_ || !b->object_->active_in_hierarchy()) continue;
    b->created_ = true;
    b->on_created();
    announce(*b);
  }
}

void World::behaviour_attached(Behaviour& b) {
  behaviours_.push_back(&b);
  to_start_.push_back(&b);
  if (build_depth_ > 0) {
    to_create_.push_back(&b);
    return;
  }
  if (b.object_->active_in_hierarchy()) {
    b.created_ = true;
    b.on_created();
    announce(b);
  }
}

// Compares the present state with the last one announced, so calling it without a change does
// nothing. live_ is stored before the hook runs, so a nested call from the hook sees the new
// state.
void World::announce(Behaviour& b) {
  bool live = b.created_ && !b.removed_ && b.active_and_enabled();
  if (live == b.live_) return;
  b.live_ = live;
  if (live)
    b.on_enabled();
  else
    b.on_disabled();
}

void World::object_activation_changed(GameObject& o) {
  if (!o.active_in_hierarchy_) {
    for (auto& b : o.behaviours_) routines_->stop_all(*b);
  }
  // Index loop: a hook may add behaviours to this object.
  for (std::size_t i = 0; i < o.behaviours_.size(); ++i) {
    Behaviour& b = *o.behaviours_[i];
    if (b.removed_) continue;
    // During a build the fields may not all be set yet, so creation is left to end_build.
    if (!b.created_ && o.active_in_hierarchy_ && build_depth_ == 0) {
      b.created_ = true;
      b.on_created();
    }
    announce(b);
  }
}

void World::object_persistence_changed(GameObject& o) {
  if (o.persistent_ && o.parent_) o.set_parent(nullptr, true);  // only root objects outlive a scene
}

// --- frame

void World::run_start_hooks() {
  // Starting a behaviour may create others that also start this frame.
  while (true) {
    bool any = false;
    std::vector<Behaviour*> batch;
    batch.swap(to_start_);
    for (Behaviour* b : batch) {
      if (b->removed_ || b->started_) continue;
      if (!b->created_ || !b->active_and_enabled()) {
        to_start_.push_back(b);
        continue;
      }
      b->started_ = true;
      any = true;
      b->on_start();
    }
    // Behaviours that cannot start yet go back on the list, so the loop ends on a pass that
    // started nothing, not on an empty list. If A's on_start attaches B, pass one starts A, pass
    // two starts B and pass three ends it.
    if (!any) break;
  }
}

void World::run_frame(double dt) {
  ++clock_.frame_;
  clock_.unscaled_delta_ = dt;
  clock_.unscaled_time_ += dt;
  clock_.delta_ = dt * clock_.time_scale_;
  // time_ itself moves only after the physics steps, so the frame's end is worked out beforehand.
  clock_.frame_end_ = clock_.time_ + clock_.delta_;
  clock_.in_frame_ = true;
  struct FrameEnd {
    Clock& clock;
    ~FrameEnd() { clock.in_frame_ = false; }
  } frame_end{clock_};
  // (1) before first frame
  run_start_hooks();
  // (2) fixed physics steps on scaled time
  clock_.accumulator_ += clock_.delta_;
  // The remainder carries over to later frames: if the step were 0.02 s, a 0.05 s frame would run
  // two steps and keep 0.01 s. A time scale of 0 adds nothing, while the frame hooks below still
  // run.
  while (clock_.accumulator_ + kTimeEpsilon >= Clock::kFixedStep) {
    clock_.accumulator_ -= Clock::kFixedStep;
    clock_.in_fixed_step_ = true;
    // An index is used because a hook may attach behaviours and grow the list; the new ones are
    // skipped until run_start_hooks has started them.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
      Behaviour* b = behaviours_[i];
      if (b->started_ && !b->removed_ && b->active_and_enabled()) b->on_physics_step();
    }
    for (System* s : system_order_) s->physics_step(static_cast<float>(Clock::kFixedStep));
    clock_.in_fixed_step_ = false;
  }
  clock_.time_ += clock_.delta_;
  // (3) pointer
  for (System* s : system_order_) s->sample_input();
  // (4) every frame
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b->started_ && !b->removed_ && b->active_and_enabled()) b->on_frame();
  }
  // (5) routines, tweens
  routines_->resume_due();
  tweens_->advance(static_cast<float>(clock_.delta_), static_cast<float>(dt));
  // (6) deferred destroys
  run_destroys();
  // (7) scene load
  if (pending_scene_) {
    std::string name = std::move(*pending_scene_);
    // Cleared before loading, so a request made during the load survives for the next frame.
    pending_scene_.reset();
    load_scene_now(name);
  }
}

void World::run_destroys() {
  std::vector<GameObject*> doomed;
  std::vector<Behaviour*> lone;
  // Destroy hooks may destroy more; loop until nothing due is left.
  bool progress = true;
  while (progress) {
    progress = false;
    std::vector<PendingDestroy> later;
    std::vector<PendingDestroy> due;
    for (auto& d : destroys_) {
      if (!d.object) continue;
      (d.at <= clock_.time_ + kTimeEpsilon ? due : later).push_back(std::move(d));
    }
    // Replaced before any hook runs, so requests made by hooks land in the new list and are picked
    // up by the next pass.
    destroys_ = std::move(later);
    for (auto& d : due) {
      GameObject* o = d.object.get();
      // Doomed objects stay allocated until the loop ends, which keeps these pointers comparable.
      if (!o || std::find(doomed.begin(), doomed.end(), o) != doomed.end()) continue;
      progress = true;
      destroy_now(*o);
      doomed.push_back(o);
    }
    std::vector<Behaviour*> batch;
    batch.swap(removed_behaviours_);
    for (Behaviour* b : batch) {
      if (b->removed_) continue;
      progress = true;
      routines_->stop_all(*b);
      if (b->live_) {
        b->live_ = false;
        b->on_disabled();
      }
      if (b->created_) b->on_destroyed();
      b->removed_ = true;
      lone.push_back(b);
    }
  }
  if (doomed.empty() && lone.empty()) return;
  auto gone = [](Behaviour* b) { return b->removed_; };
  // The lists of raw pointers are purged while removed_ can still be read, before anything is
  // freed.
  behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), gone), behaviours_.end());
  to_start_.erase(std::remove_if(to_start_.begin(), to_start_.end(), gone), to_start_.end());
  to_create_.erase(std::remove_if(to_create_.begin(), to_create_.end(), gone), to_create_.end());
  // Lone behaviours go before the doomed objects, since object_ must still be there to reach the
  // owning list.
  for (Behaviour* b : lone) {
    auto& list = b->object_->behaviours_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == b; }), list.end());
  }
  // Free parents' subtrees once: skip objects whose ancestor is freed too.
  std::vector<Ref<GameObject>> refs(doomed.begin(), doomed.end());
  for (auto& r : refs) {
    GameObject* o = r.get();
    if (!o) continue;
    auto& list = siblings_of(*o);
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == o; });
    if (it != list.end()) list.erase(it);
  }
}

// Runs the farewell hooks for a whole subtree, parents first, and frees nothing. Behaviours
// already removed are skipped, so a child queued along with its parent is not told twice.
void World::destroy_now(GameObject& root) {
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->destroy_pending_ = true;
    subtree.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
  for (GameObject* o : subtree) {
    tweens_->cancel_all(*o);
    for (std::size_t i = 0; i < o->behaviours_.size(); ++i) {
      Behaviour& b = *o->behaviours_[i];
      if (b.removed_) continue;
      routines_->stop_all(b);
      if (b.live_) {
        b.live_ = false;
        b.on_disabled();
      }
      if (b.created_) b.on_destroyed();
      b.removed_ = true;
    }
  }
}

void World::load_scene_now(const std::string& name) {
  for (System* s : system_order_) s->scene_unloading();
  for (auto& r : roots_)
    if (!r->persistent_) destroy(*r);
  // Delayed destroys of scene objects are pulled forward, while those under a persistent root keep
  // their time.
  for (auto& d : destroys_)
    if (d.object && !d.object->root()->persistent_) d.at = -1;
  run_destroys();
  destroys_.erase(std::remove_if(destroys_.begin(), destroys_.end(), [](auto& d) { return !d.object; }),
                  destroys_.end());
  // The scene's start is moved before the event is emitted and the builder runs, so both belong to
  // the new scene.
  clock_.scene_start_ = clock_.time_;
  clock_.scene_start_frame_ = clock_.frame_;
  scene_name_ = name;
  ++scene_loads_;
  emit("scene", Json{{"name", name}});
  if (scene_builder_) scene_builder_(*this, name);
}

}  // namespace engine
