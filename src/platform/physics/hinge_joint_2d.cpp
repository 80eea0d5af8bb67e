/*
 * Keeps a Box2D revolute joint in step with the hinge's settings. sync() builds the joint from the
 * fields whenever the hinge is live and slot_ is empty; rejoin() merely empties the slot, so a
 * changed body, anchor or collision setting takes effect at the next sync(). Limit and motor
 * setters store their values and also write them to a joint that exists. Fields hold degrees,
 * Box2D gets radians.
 */
#include "platform/physics/hinge_joint_2d.hpp"

#include <box2d/box2d.h>
#include <algorithm>
#include <cmath>

#include "platform/data/type_registry.hpp"
#include "platform/physics/physics_limits.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace engine {

struct HingeJoint2DFields {
  static void describe(FieldBinder<HingeJoint2D>& f) {
    f.field("connectedBody", &HingeJoint2D::connected_body_);
    f.field("anchor", &HingeJoint2D::anchor_, kPhysicsSizeRange);
    f.field("connectedAnchor", &HingeJoint2D::connected_anchor_, kPhysicsSizeRange);
    f.field("autoConfigureConnectedAnchor", &HingeJoint2D::auto_configure_);
    f.field("enableCollision", &HingeJoint2D::enable_collision_);
    f.field("useLimits", &HingeJoint2D::use_limits_);
    f.field("lowerAngle", &HingeJoint2D::lower_angle_);
    f.field("upperAngle", &HingeJoint2D::upper_angle_);
    f.field("useMotor", &HingeJoint2D::use_motor_);
    f.field("motorSpeed", &HingeJoint2D::motor_speed_);
    f.field("maxMotorTorque", &HingeJoint2D::max_motor_torque_);
    f.field("enabled", &HingeJoint2D::enabled_in_data_);
  }
};

ZB_REGISTER(HingeJoint2D) {
  HingeJoint2DFields::describe(f);
}

namespace {

b2Vec2 to_box2d(Vec2 v) {
  return {v.x, v.y};
}

// The cast holds because sync() puts only revolute joints in the slot. An empty slot gives null.
b2RevoluteJoint* revolute(const JointSlot& slot) {
  return static_cast<b2RevoluteJoint*>(slot.joint.get());
}

}  // namespace

HingeJoint2D::HingeJoint2D() = default;

HingeJoint2D::~HingeJoint2D() {
  slot_.joint.reset();
}

void HingeJoint2D::on_created() {
  physics_ = &world().system<PhysicsWorld>();
  physics_->add(*this);
  // Lets sync() tell a connected body that has gone from one that was never set.
  had_connected_body_ = connected_body_.get() != nullptr;
  if (!enabled_in_data_) {
    enabled_in_data_ = true;
    set_enabled(false);
  }
}

void HingeJoint2D::on_enabled() {
  live_ = true;
}

void HingeJoint2D::on_disabled() {
  live_ = false;
  slot_.joint.reset();
}

void HingeJoint2D::on_destroyed() {
  live_ = false;
  slot_.joint.reset();
  if (physics_) physics_->remove(*this);
}

void HingeJoint2D::set_connected_body(Rigidbody2D* body) {
  connected_body_ = body;
  // Passing null clears this too, so the hinge then pins to the world instead of counting as
  // broken.
  had_connected_body_ = body != nullptr;
  rejoin();
}

void HingeJoint2D::set_anchor(Vec2 anchor) {
  anchor_ = anchor;
  rejoin();
}

void HingeJoint2D::set_connected_anchor(Vec2 anchor) {
  connected_anchor_ = anchor;
  // Otherwise the next sync() would overwrite the given anchor.
  auto_configure_ = false;
  rejoin();
}

void HingeJoint2D::set_auto_configure_connected_anchor(bool on) {
  auto_configure_ = on;
  rejoin();
}

void HingeJoint2D::set_enable_collision(bool on) {
  enable_collision_ = on;
  rejoin();
}

void HingeJoint2D::set_use_limits(bool on) {
  use_limits_ = on;
  if (auto* j = revolute(slot_)) j->EnableLimit(on);
}

void HingeJoint2D::set_limits(float lower_degrees, float upper_degrees) {
  if (!std::isfinite(lower_degrees) || !std::isfinite(upper_degrees)) {
    PhysicsWorld::warn(*this, "hinge limits are not finite numbers; ignored");
    return;
  }
  // Either order is accepted: 30 and -10 become -10 to 30. Setting limits also switches them on.
  lower_angle_ = std::min(lower_degrees, upper_degrees);
  upper_angle_ = std::max(lower_degrees, upper_degrees);
  use_limits_ = true;
  if (auto* j = revolute(slot_)) {
    j->SetLimits(lower_angle_ * kDegToRad, upper_angle_ * kDegToRad);
    j->EnableLimit(true);
  }
}

void HingeJoint2D::set_use_motor(bool on) {
  use_motor_ = on;
  if (auto* j = revolute(slot_)) j->EnableMotor(on);
}

void HingeJoint2D::set_motor(float degrees_per_second, float max_torque) {
  if (!std::isfinite(degrees_per_second) || !std::isfinite(max_torque)) {
    PhysicsWorld::warn(*this, "hinge motor values are not finite numbers; ignored");
    return;
  }
  motor_speed_ = degrees_per_second;
  // A negative torque becomes 0; the direction comes from the sign of the speed.
  max_motor_torque_ = std::max(0.0f, max_torque);
  use_motor_ = true;
  if (auto* j = revolute(slot_)) {
    j->SetMotorSpeed(motor_speed_ * kDegToRad);
    j->SetMaxMotorTorque(max_motor_torque_);
    j->EnableMotor(true);
  }
}

float HingeJoint2D::joint_angle() const {
  auto* j = revolute(slot_);
  return j ? j->GetJointAngle() * kRadToDeg : 0;
}

void HingeJoint2D::rejoin() {
  slot_.joint.reset();
}

// Returns at once while joined, so it can be called repeatedly. Where a body is missing or not yet
// made, the slot stays empty and a later call tries again.
void HingeJoint2D::sync() {
  if (!live_ || slot_.joint) return;
  Rigidbody2D* own = game_object().get_component<Rigidbody2D>();
  if (!own) {
    if (!warned_)
      PhysicsWorld::warn(*this, "a hinge needs a Rigidbody2D on its own object; it holds nothing");
    // One flag serves all the warnings here, so a hinge reports only its first problem.
    warned_ = true;
    return;
  }
  Rigidbody2D* other = connected_body_.get();
  if (had_connected_body_ && !other) return;
  if (other == own) {
    if (!warned_) PhysicsWorld::warn(*this, "a hinge cannot connect a body to itself; it holds nothing");
    warned_ = true;
    return;
  }
  if (!own->body_ || (other && !other->body_)) return;  // waits until both bodies are made

  // Without a connected body the ground body stands in for the world.
  b2Body* a = other ? other->body_.get() : &physics_->ground();
  b2Body* b = own->body_.get();
  Vec2 at = transform().transform_point({anchor_, 0}).xy();
  Vec2 at_connected;
  if (auto_configure_) {
    at_connected = at;
    // Stored in the connected body's space, or in world space without one, replacing the previous
    // value at each join.
    connected_anchor_ = other ? other->transform().inverse_transform_point({at, 0}).xy() : at;
  } else {
    at_connected =
        other ? other->transform().transform_point({connected_anchor_, 0}).xy() : connected_anchor_;
  }
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at_connected.x) ||
      !std::isfinite(at_connected.y)) {
    if (!warned_) PhysicsWorld::warn(*this, "the hinge anchor is not finite; it holds nothing");
    warned_ = true;
    return;
  }
  // The connected body is Box2D's body A, so that the joint angle is this body's turn against it.
  b2RevoluteJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  // The anchors come from the scene's transforms but are made local with Box2D's own body
  // positions, so the two must agree by now.
  def.localAnchorA = a->GetLocalPoint(to_box2d(at_connected));
  def.localAnchorB = b->GetLocalPoint(to_box2d(at));
  // Makes the joint angle start at 0. With A at 10 degrees and B at 40 the reference is 30; B
  // turned to 60 then reads 20.
  def.referenceAngle = b->GetAngle() - a->GetAngle();
  def.collideConnected = enable_collision_;
  def.enableLimit = use_limits_;
  // Sorted again because the data fields can hold the angles in either order.
  def.lowerAngle = std::min(lower_angle_, upper_angle_) * kDegToRad;
  def.upperAngle = std::max(lower_angle_, upper_angle_) * kDegToRad;
  def.enableMotor = use_motor_;
  def.motorSpeed = motor_speed_ * kDegToRad;
  def.maxMotorTorque = std::max(0.0f, max_motor_torque_);
  // The joint carries the slot's address, so the slot must stay in place while the joint exists.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&slot_);
  slot_.joint.reset(physics_->box2d().CreateJoint(&def));
}

}  // namespace engine
