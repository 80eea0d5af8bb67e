// A rigid body: makes its object and the colliders below it move under physics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/physics/box2d_handles.hpp"

namespace engine {

class Collider2D;
class HingeJoint2D;
class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };

// Bit flags; the named combinations are the values data files use.
enum class RigidbodyConstraints : unsigned {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezePosition = 3,
  FreezeRotation = 4,
  FreezePositionXAndRotation = 5,
  FreezePositionYAndRotation = 6,
  FreezeAll = 7,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) == static_cast<unsigned>(flag);
}

// Continuous: the body does not pass through other moving bodies between steps either (Box2D's bullet).
// Against static and kinematic bodies every dynamic body is continuous.
enum class CollisionDetection { Discrete, Continuous };

class Rigidbody2D : public Behaviour {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;

  BodyType body_type() const { return body_type_; }
  // Allowed at any time, contact hooks included. Contacts are re-made, so touching colliders report an
  // end and, on a later step, a begin.
  void set_body_type(BodyType type);

  // World units per second.
  Vec2 velocity() const;
  void set_velocity(Vec2 v);
  // Degrees per second, counter-clockwise.
  float angular_velocity() const;
  void set_angular_velocity(float degrees_per_second);

  // The body's mass: the set value, or with auto mass the sum of its colliders' area times density.
  float mass() const;
  void set_mass(float mass);
  bool use_auto_mass() const { return use_auto_mass_; }
  void set_use_auto_mass(bool on);

  float gravity_scale() const { return gravity_scale_; }
  void set_gravity_scale(float scale);
  float linear_drag() const { return linear_drag_; }
  void set_linear_drag(float drag);
  float angular_drag() const { return angular_drag_; }
  void set_angular_drag(float drag);

  RigidbodyConstraints constraints() const { return constraints_; }
  // A frozen position stays at its value as of this call (or of the latest teleport).
  void set_constraints(RigidbodyConstraints c);

  CollisionDetection collision_detection() const { return collision_detection_; }
  void set_collision_detection(CollisionDetection mode);

  // A force that acts during the next physics step only: the velocity changes by force * 0.02 / mass.
  // Added inside an every-physics-step hook it acts in that same step.
  void add_force(Vec2 force);
  // The same at a world point, which also turns the body.
  void add_force_at(Vec2 force, Vec2 world_point);
  void add_torque(float torque);
  // Changes the velocity at once by impulse / mass.
  void add_impulse(Vec2 impulse);

  // Where the simulation has the body: its object's position and 2D angle (degrees) as of the last step
  // or teleport.
  Vec2 position() const;
  float rotation() const;
  Vec2 world_center_of_mass() const;

  bool is_awake() const;
  void wake_up();
  // Sleeps now, still, as Box2D puts a body to sleep after a while at rest; a touch from an awake
  // body, a new velocity or a force wakes it.
  void sleep();

  // The colliders that belong to this body now.
  const std::vector<Collider2D*>& attached_colliders() const { return colliders_; }
  bool is_touching(const Collider2D& other) const;

  // For tools and tests; null until the body is created.
  b2Body* box2d_body() const { return body_.get(); }

  void on_created() override;
  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  friend class PhysicsWorld;
  friend class Collider2D;
  friend class HingeJoint2D;
  friend struct Rigidbody2DFields;

  struct PointForce {
    Vec2 force, point;
  };

  void apply_mass();
  // A collider of this body has a piece whose inertia Box2D cannot hold (see ColliderShapes): the body
  // stops rotating, for good, with one warning.
  void lock_rotation_for_precision(const Collider2D& cause);
  bool fixed_rotation() const;
  void rebuild_constraint_joint();
  void sync_pose();   // a script moved the object: teleport the body there
  void write_back();  // the step moved the body: move the object there
  void apply_pending_forces();
  void queue_forces();
  bool valid(Vec2 v, const char* what);
  void warn_once(const std::string& what);

  // Data.
  BodyType body_type_ = BodyType::Dynamic;
  float mass_ = 1;
  bool use_auto_mass_ = false;
  float gravity_scale_ = 1;
  float linear_drag_ = 0;
  float angular_drag_ = 0.05f;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  CollisionDetection collision_detection_ = CollisionDetection::Discrete;

  // State.
  PhysicsWorld* physics_ = nullptr;
  int registry_slot_ = -1;
  BodyHandle body_;
  JointSlot constraint_joint_;
  std::vector<Collider2D*> colliders_;
  Vec2 initial_velocity_;  // set before the body exists
  float initial_angular_velocity_ = 0;
  Vec2 pending_force_;
  float pending_torque_ = 0;
  std::vector<PointForce> pending_point_forces_;
  bool forces_queued_ = false;
  std::uint64_t synced_version_ = 0;
  float synced_x_ = 0, synced_y_ = 0, synced_angle_ = 0;
  bool mass_dirty_ = true;
  bool warned_ = false;
  bool rotation_locked_ = false;
};

}  // namespace engine
