// A hinge: pins a point of this object's body to a point of another body (or of the world), about
// which the two turn freely or within limits.
#pragma once

#include "platform/math/vec.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/object/ref.hpp"
#include "platform/physics/box2d_handles.hpp"

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

// Needs a Rigidbody2D on its own object. Disabling it removes the joint's constraint; enabling it again
// joins the bodies where they are then.
class HingeJoint2D : public Behaviour {
 public:
  HingeJoint2D();
  ~HingeJoint2D() override;

  // Null: the hinge holds this body to a fixed point of the world.
  Rigidbody2D* connected_body() const { return connected_body_.get(); }
  void set_connected_body(Rigidbody2D* body);

  // In this object's space.
  Vec2 anchor() const { return anchor_; }
  void set_anchor(Vec2 anchor);
  // In the connected body's object space (world space without a connected body). While auto-configured
  // it is worked out from `anchor` each time the hinge joins.
  Vec2 connected_anchor() const { return connected_anchor_; }
  void set_connected_anchor(Vec2 anchor);
  bool auto_configure_connected_anchor() const { return auto_configure_; }
  void set_auto_configure_connected_anchor(bool on);

  bool enable_collision() const { return enable_collision_; }
  void set_enable_collision(bool on);

  // Angles in degrees: this body's turn relative to the connected body since the hinge joined.
  bool use_limits() const { return use_limits_; }
  void set_use_limits(bool on);
  void set_limits(float lower_degrees, float upper_degrees);
  bool use_motor() const { return use_motor_; }
  void set_use_motor(bool on);
  void set_motor(float degrees_per_second, float max_torque);
  float joint_angle() const;

  // The hinge holds now (both bodies exist and it is enabled).
  bool is_joined() const { return slot_.joint != nullptr; }

  void on_created() override;
  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  friend class PhysicsWorld;
  friend struct HingeJoint2DFields;

  void sync();
  void rejoin();

  // Data.
  Ref<Rigidbody2D> connected_body_;
  Vec2 anchor_;
  Vec2 connected_anchor_;
  bool auto_configure_ = true;
  bool enable_collision_ = false;
  bool use_limits_ = false;
  float lower_angle_ = 0, upper_angle_ = 0;
  bool use_motor_ = false;
  float motor_speed_ = 0, max_motor_torque_ = 0;
  bool enabled_in_data_ = true;

  // State.
  PhysicsWorld* physics_ = nullptr;
  int registry_slot_ = -1;
  bool live_ = false;
  bool had_connected_body_ = false;  // a connected body that is gone leaves the hinge broken, not pinned
  JointSlot slot_;
  bool warned_ = false;
};

}  // namespace engine
