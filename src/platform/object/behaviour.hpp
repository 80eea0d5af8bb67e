// Behaviours: the classes attached to scene objects, with the hooks the frame loop calls.
#pragma once

#include <string>

#include "platform/object/game_object.hpp"
#include "platform/object/ref.hpp"
#include "platform/time/routine.hpp"

namespace engine {

struct Contact;   // platform/physics/contact.hpp
struct TypeInfo;  // platform/data/type_registry.hpp

class Behaviour : public Tracked {
 public:
  Behaviour() = default;
  ~Behaviour() override;

  GameObject& game_object() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  World& world() const { return object_->world(); }

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // The object is active in the hierarchy and this behaviour is enabled.
  bool active_and_enabled() const { return enabled_ && object_->active_in_hierarchy(); }

  // Hooks. `on_created` runs once when the object is created or instantiated (or first shown, if it
  // started hidden), after every field of its tree was set; `on_start` once before its first frame.
  virtual void on_created() {}
  virtual void on_start() {}
  virtual void on_frame() {}
  virtual void on_physics_step() {}
  virtual void on_destroyed() {}
  // The behaviour became active and enabled, or stopped being so.
  virtual void on_enabled() {}
  virtual void on_disabled() {}
  virtual void on_collision_begin(const Contact&) {}
  virtual void on_collision_end(const Contact&) {}
  virtual void on_trigger_begin(const Contact&) {}
  virtual void on_trigger_end(const Contact&) {}

  // Runs `routine` now up to its first wait; it then resumes in later frames until it ends, or until this
  // object is destroyed or hidden.
  void start_routine(Routine routine);
  void stop_routines();

  // Registered type name ("Rigidbody2D", "GameController"); empty for unregistered types.
  const std::string& type_name() const;
  const TypeInfo* type_info() const { return type_; }

 private:
  friend class GameObject;
  friend class World;
  friend class TypeRegistry;

  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;  // last state announced through on_enabled / on_disabled
  bool removed_ = false;
};

}  // namespace engine
