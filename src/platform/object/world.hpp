// The world: every live object, the frame loop, scene loading, time, routines, tweens, the debug log
// and the report's event list.
#pragma once

#include <cassert>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/object/event_log.hpp"
#include "platform/object/game_object.hpp"
#include "platform/time/clock.hpp"

namespace engine {

class Behaviour;
class PrefStore;
class RoutineScheduler;
class TweenRunner;
class World;

// An engine service below the object tree (physics, input). Systems are created on first use and
// called at their places in the frame.
class System {
 public:
  virtual ~System() = default;
  // Inside each fixed step, after the every-physics-step hooks.
  virtual void physics_step(float /*dt*/) {}
  // After the physics steps, before the every-frame hooks.
  virtual void sample_input() {}
  // All non-persistent objects are about to go (a scene load).
  virtual void scene_unloading() {}
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the application runs; game code reaches the scene through it.
  static World* current();
  static void set_current(World* world);

  // --- objects
  GameObject& create(std::string name, GameObject* parent = nullptr);
  // Destroyed at the end of this frame (or after `delay` seconds of scaled time), with its children.
  void destroy(GameObject& object, float delay = 0);
  void destroy(Behaviour& behaviour);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  GameObject* find_with_tag(std::string_view tag) const;
  std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
  // First active object with this name, scene order.
  GameObject* find_by_name(std::string_view name) const;
  // "/Canvas/item/grenade": from the scene root; the segments may use "#k".
  GameObject* find_path(std::string_view path) const;
  // Visits every object depth-first in scene order; return false from `fn` to skip an object's children.
  void visit(const std::function<bool(GameObject&)>& fn) const;

  // While a build is open, behaviours attached to objects wait with their created hook until the build
  // closes (so that a whole tree has its fields set first). Builds nest.
  void begin_build();
  void end_build();

  // --- frame
  // Runs one frame of `dt` seconds of unscaled time: first-frame hooks, fixed steps, input, every-frame
  // hooks, routines and tweens, deferred destroys, a pending scene load. Rendering is the caller's.
  void run_frame(double dt);
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  RoutineScheduler& routines() { return *routines_; }
  TweenRunner& tweens() { return *tweens_; }

  // --- scenes
  using SceneBuilder = std::function<void(World&, const std::string& name)>;
  void set_scene_builder(SceneBuilder builder) { scene_builder_ = std::move(builder); }
  // Requests a load at the end of this frame.
  void load_scene(std::string name) { pending_scene_ = std::move(name); }
  // Loads now: destroys every non-persistent object and builds the scene.
  void load_scene_now(const std::string& name);
  const std::string& scene_name() const { return scene_name_; }
  // How many scene loads have happened since the world was made.
  int scene_loads() const { return scene_loads_; }
  bool scene_load_pending() const { return pending_scene_.has_value(); }

  // --- the application
  // Asks the application to end after this frame (the player chose to quit); a headless run ends there too.
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // --- systems
  template <class S>
  S& system() {
    auto it = systems_.find(typeid(S));
    if (it == systems_.end()) {
      auto s = std::make_unique<S>(*this);
      S& ref = *s;
      system_order_.push_back(s.get());
      systems_.emplace(typeid(S), std::move(s));
      return ref;
    }
    return static_cast<S&>(*it->second);
  }
  template <class S>
  S* find_system() const {
    auto it = systems_.find(typeid(S));
    return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
  }

  // --- the saved progress (owned by the application)
  void set_prefs(PrefStore* prefs) { prefs_ = prefs; }
  PrefStore& prefs() const {
    assert(prefs_ && "no preference store");
    return *prefs_;
  }
  bool has_prefs() const { return prefs_ != nullptr; }

  // Told whenever an object's own active flag changes (the report notes panels shown and hidden).
  using ActivationObserver = std::function<void(GameObject&, bool active)>;
  void set_activation_observer(ActivationObserver fn) { activation_observer_ = std::move(fn); }
  void notify_set_active(GameObject& o) {
    // Objects built hidden are not news; only changes after the build are.
    if (activation_observer_ && build_depth_ == 0) activation_observer_(o, o.active_self());
  }

  // --- log and events
  DebugLog& log() { return log_; }
  EventLog& events() { return events_; }
  // Adds a report event stamped with the scene time.
  void emit(std::string type, Json fields = Json::object());

  // Called by GameObject/Behaviour; not for game code.
  void behaviour_attached(Behaviour& b);
  void object_activation_changed(GameObject& o);
  void object_persistence_changed(GameObject& o);
  void reparent(GameObject& o, GameObject* new_parent, int index = -1);
  std::vector<std::unique_ptr<GameObject>>& siblings_of(GameObject& o);

  std::size_t behaviour_count() const { return behaviours_.size(); }

 private:
  void run_start_hooks();
  void run_destroys();
  void destroy_now(GameObject& o);
  void announce(Behaviour& b);

  Clock clock_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<TweenRunner> tweens_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  // Every attached behaviour in attach order; the frame loop calls hooks in this order.
  std::vector<Behaviour*> behaviours_;
  bool behaviours_dirty_ = false;
  std::vector<Behaviour*> to_start_;
  std::vector<Behaviour*> to_create_;
  int build_depth_ = 0;
  struct PendingDestroy {
    Ref<GameObject> object;
    double at;  // scaled time
  };
  std::vector<PendingDestroy> destroys_;
  std::vector<Behaviour*> removed_behaviours_;
  std::map<std::type_index, std::unique_ptr<System>> systems_;
  std::vector<System*> system_order_;
  SceneBuilder scene_builder_;
  ActivationObserver activation_observer_;
  std::string scene_name_;
  int scene_loads_ = 0;
  std::optional<std::string> pending_scene_;
  bool quit_requested_ = false;
  PrefStore* prefs_ = nullptr;
  DebugLog log_;
  EventLog events_;
};

// Shorthands for game code: the current world.
World& world();
inline void destroy(GameObject& o, float delay = 0) {
  world().destroy(o, delay);
}

}  // namespace engine
