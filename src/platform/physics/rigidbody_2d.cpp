/*
 * Ties one game object to one Box2D body. Settings live in the members; on_created() copies them
 * into a new body, and from then on the setters update both. Forces add up in the pending members
 * until apply_pending_forces() hands them over and empties them. Poses go both ways: sync_pose()
 * moves the body after the transform's version changed, write_back() moves the object after the
 * body moved, and the synced_ members hold the last pose both agreed on. Both pose methods use
 * body_ unchecked, so they need a created body.
 */
#include "platform/physics/rigidbody_2d.hpp"

#include <box2d/box2d.h>
#include <array>
#include <cmath>
#include <string>

#include "platform/data/type_registry.hpp"
#include "platform/physics/affine_2d.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/physics_limits.hpp"
#include "platform/physics/physics_world.hpp"

namespace engine {

template <>
struct EnumNames<BodyType> {
  static constexpr std::array names{"dynamic", "kinematic", "static"};
};
template <>
struct EnumNames<RigidbodyConstraints> {
  // Each name sits at the index equal to its flag value: freezePositionXAndRotation is at 5, which
  // is 1 | 4.
  static constexpr std::array names{"none",
                                    "freezePositionX",
                                    "freezePositionY",
                                    "freezePosition",
                                    "freezeRotation",
                                    "freezePositionXAndRotation",
                                    "freezePositionYAndRotation",
                                    "freezeAll"};
};
template <>
struct EnumNames<CollisionDetection> {
  static constexpr std::array names{"discrete", "continuous"};
};

// Binds the members themselves, so loaded values skip the checks in the setters; on_created() has
// to cope with a bad mass, drag or gravity scale.
struct Rigidbody2DFields {
  static void describe(FieldBinder<Rigidbody2D>& f) {
    f.field("bodyType", &Rigidbody2D::body_type_);
    f.field("mass", &Rigidbody2D::mass_, kMassRange);
    f.field("useAutoMass", &Rigidbody2D::use_auto_mass_);
    f.field("gravityScale", &Rigidbody2D::gravity_scale_, kGravityScaleRange);
    f.field("linearDrag", &Rigidbody2D::linear_drag_);
    f.field("angularDrag", &Rigidbody2D::angular_drag_);
    f.field("constraints", &Rigidbody2D::constraints_);
    f.field("collisionDetection", &Rigidbody2D::collision_detection_);
  }
};

ZB_REGISTER(Rigidbody2D) {
  Rigidbody2DFields::describe(f);
}

namespace {

b2BodyType to_box2d(BodyType t) {
  switch (t) {
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
    case BodyType::Dynamic:
      break;
  }
  return b2_dynamicBody;
}

b2Vec2 to_box2d(Vec2 v) {
  return {v.x, v.y};
}
Vec2 from_box2d(b2Vec2 v) {
  return {v.x, v.y};
}
bool finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// Negative, infinite and NaN values all become 0; a negative damping would speed the body up
// instead of slowing it.
float non_negative(float v) {
  return std::isfinite(v) && v > 0 ? v : 0;
}

}  // namespace

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::~Rigidbody2D() {
  // Normally gone with on_destroyed; a body whose world is torn down first must not outlive it.
  constraint_joint_.joint.reset();
  // The joint is released first because Box2D destroys a body's joints along with the body.
  body_.reset();
}

bool Rigidbody2D::valid(Vec2 v, const char* what) {
  if (finite(v)) return true;
  warn_once(std::string(what) + " is not a finite number; ignored");
  return false;
}

// One flag serves the whole body: after a warning about a force, a later bad velocity is still
// ignored but no longer reported.
void Rigidbody2D::warn_once(const std::string& what) {
  // A script that feeds a bad value does so every frame: one line is enough.
  if (!warned_) PhysicsWorld::warn(*this, what);
  warned_ = true;
}

// --- lifecycle

void Rigidbody2D::on_created() {
  physics_ = &world().system<PhysicsWorld>();
  physics_->add(*this);
  if (!std::isfinite(mass_) || mass_ <= 0) {
    PhysicsWorld::warn(*this, "mass " + std::to_string(mass_) + " is not positive; using 1");
    mass_ = 1;
  }
  b2BodyDef def;
  def.type = to_box2d(body_type_);
  Pose2D pose = pose_of(Affine2D::project(transform().world()));
  if (!within_physics_reach(pose.position) || !std::isfinite(pose.angle)) {
    PhysicsWorld::warn(*this,
                       "the object's position is not finite or too far out; the body starts at the origin");
    pose = {};
  }
  def.position = to_box2d(pose.position);
  def.angle = pose.angle;
  // Box2D would let a static body with a velocity push what touches it.
  if (body_type_ != BodyType::Static) {
    def.linearVelocity = to_box2d(initial_velocity_);
    // The members and the public interface use degrees, Box2D radians: 180 becomes about 3.14.
    def.angularVelocity = initial_angular_velocity_ * kDegToRad;
  }
  def.linearDamping = non_negative(linear_drag_);
  def.angularDamping = non_negative(angular_drag_);
  def.gravityScale = std::isfinite(gravity_scale_) ? gravity_scale_ : 1;
  def.bullet = collision_detection_ == CollisionDetection::Continuous;
  def.fixedRotation = fixed_rotation();
  def.enabled = false;  // on_enabled follows
  // Leads from a b2Body back to its Rigidbody2D, so this object must keep its address while the
  // body exists.
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  body_.reset(physics_->b2world_->CreateBody(&def));
  synced_version_ = transform().version();
  // Starting from the pose given to Box2D, fallback origin included, keeps write_back() from
  // moving the object before the body itself has moved.
  synced_x_ = def.position.x;
  synced_y_ = def.position.y;
  synced_angle_ = def.angle;
  // The new body has no fixtures to weigh yet; the flag stays up until apply_mass() runs.
  mass_dirty_ = true;
  rebuild_constraint_joint();

  // Forces added before creation were summed, but queue_forces() had no world to register with, so
  // that is made up for here.
  if (pending_force_ != Vec2{} || pending_torque_ != 0 || !pending_point_forces_.empty()) queue_forces();

  // Colliders below that belonged to a parent body, or were static, belong here now.
  std::vector<Collider2D*> below;
  game_object().get_components_in_children<Collider2D>(below, true);
  for (Collider2D* c : below) c->needs_attach_ = true;
}

void Rigidbody2D::on_enabled() {
  if (!body_) return;
  body_->SetEnabled(true);
  // A body that was asleep when it was disabled would otherwise come back asleep and hang where it
  // is.
  body_->SetAwake(true);
}

void Rigidbody2D::on_disabled() {
  if (body_) body_->SetEnabled(false);
}

void Rigidbody2D::on_destroyed() {
  // Iterates over a copy, so the loop stays valid even if detach() changes colliders_.
  std::vector<Collider2D*> attached = colliders_;
  for (Collider2D* c : attached) c->detach();
  colliders_.clear();
  constraint_joint_.joint.reset();
  // Box2D takes the hinges on this body with it; they hear of it through the destruction listener.
  body_.reset();
  if (physics_) physics_->remove(*this);
}

// --- settings

void Rigidbody2D::set_body_type(BodyType type) {
  body_type_ = type;
  // Setting the same type again stops here, which spares the contacts from being re-made.
  if (!body_ || body_->GetType() == to_box2d(type)) return;
  body_->SetType(to_box2d(type));
  // SetType recomputes the mass from the densities, so a set mass has to be put back.
  apply_mass();
}

Vec2 Rigidbody2D::velocity() const {
  return body_ ? from_box2d(body_->GetLinearVelocity()) : initial_velocity_;
}

void Rigidbody2D::set_velocity(Vec2 v) {
  if (!valid(v, "velocity")) return;
  if (body_)
    body_->SetLinearVelocity(to_box2d(v));
  else
    initial_velocity_ = v;
}

float Rigidbody2D::angular_velocity() const {
  return body_ ? body_->GetAngularVelocity() * kRadToDeg : initial_angular_velocity_;
}

void Rigidbody2D::set_angular_velocity(float degrees_per_second) {
  if (!std::isfinite(degrees_per_second)) {
    warn_once("angular velocity is not a finite number; ignored");
    return;
  }
  if (body_)
    body_->SetAngularVelocity(degrees_per_second * kDegToRad);
  else
    initial_angular_velocity_ = degrees_per_second;
}

float Rigidbody2D::mass() const {
  if (!use_auto_mass_ || !body_) return mass_;
  // Brings the fixtures up to date before they are weighed. They are summed one by one because
  // Box2D reports a mass of 0 for static and kinematic bodies; fixtures of 2 and 6 give 8 whatever
  // the type.
  if (physics_) physics_->sync();
  float m = 0;
  for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
    b2MassData md;
    f->GetMassData(&md);
    m += md.mass;
  }
  return m;
}

// A refused value leaves the old mass in place. With auto mass on, a valid one is stored but takes
// effect only when auto mass is turned off.
void Rigidbody2D::set_mass(float mass) {
  if (!std::isfinite(mass) || mass <= 0 || mass > kMassRange.hi) {
    warn_once("mass " + show_number(mass) + " is not positive or above " + show_number(kMassRange.hi) +
              "; ignored");
    return;
  }
  mass_ = mass;
  apply_mass();
}

void Rigidbody2D::set_use_auto_mass(bool on) {
  use_auto_mass_ = on;
  apply_mass();
}

void Rigidbody2D::set_gravity_scale(float scale) {
  if (!std::isfinite(scale)) {
    warn_once("gravity scale is not a finite number; ignored");
    return;
  }
  gravity_scale_ = scale;
  if (body_) {
    body_->SetGravityScale(scale);
    // Gravity does not act on a sleeping body, so without waking it the new scale would go
    // unnoticed.
    body_->SetAwake(true);
  }
}

void Rigidbody2D::set_linear_drag(float drag) {
  // Unlike a bad velocity or mass, a bad drag is not ignored: it replaces the old value with 0,
  // without a warning.
  linear_drag_ = non_negative(drag);
  if (body_) body_->SetLinearDamping(linear_drag_);
}

void Rigidbody2D::set_angular_drag(float drag) {
  angular_drag_ = non_negative(drag);
  if (body_) body_->SetAngularDamping(angular_drag_);
}

void Rigidbody2D::set_constraints(RigidbodyConstraints c) {
  constraints_ = c;
  if (!body_) return;
  body_->SetFixedRotation(fixed_rotation());
  b2Vec2 v = body_->GetLinearVelocity();
  // Removes the speed the body already has along a frozen axis: (3, 4) with X frozen becomes (0,
  // 4).
  if (has(c, RigidbodyConstraints::FreezePositionX)) v.x = 0;
  if (has(c, RigidbodyConstraints::FreezePositionY)) v.y = 0;
  body_->SetLinearVelocity(v);
  apply_mass();  // SetFixedRotation recomputes the mass from the densities
  rebuild_constraint_joint();
}

void Rigidbody2D::set_collision_detection(CollisionDetection mode) {
  collision_detection_ = mode;
  if (body_) body_->SetBullet(mode == CollisionDetection::Continuous);
}

// --- forces

void Rigidbody2D::queue_forces() {
  // Registers the body once however many forces arrive before the next apply_pending_forces().
  // Without a world the flag stays down, so that on_created() can still queue.
  if (forces_queued_ || !physics_) return;
  forces_queued_ = true;
  physics_->queue_forces(*this);
}

void Rigidbody2D::add_force(Vec2 force) {
  if (!valid(force, "force")) return;
  pending_force_ += force;
  queue_forces();
}

void Rigidbody2D::add_force_at(Vec2 force, Vec2 world_point) {
  if (!valid(force, "force") || !valid(world_point, "force point")) return;
  // Kept apart from the plain sum because the turning effect depends on where the centre of mass
  // is when the force is applied.
  pending_point_forces_.push_back({force, world_point});
  queue_forces();
}

void Rigidbody2D::add_torque(float torque) {
  if (!std::isfinite(torque)) {
    warn_once("torque is not a finite number; ignored");
    return;
  }
  pending_torque_ += torque;
  queue_forces();
}

void Rigidbody2D::add_impulse(Vec2 impulse) {
  // An impulse given before the body exists is dropped, whereas forces are kept until there is
  // one.
  if (!valid(impulse, "impulse") || !body_) return;
  body_->ApplyLinearImpulseToCenter(to_box2d(impulse), true);
}

void Rigidbody2D::apply_pending_forces() {
  forces_queued_ = false;
  // Box2D clears its forces after every step, which is what makes a force act for one step only.
  if (body_ && body_->GetType() == b2_dynamicBody && body_->IsEnabled()) {
    if (pending_force_ != Vec2{}) body_->ApplyForceToCenter(to_box2d(pending_force_), true);
    for (const PointForce& p : pending_point_forces_)
      body_->ApplyForce(to_box2d(p.force), to_box2d(p.point), true);
    if (pending_torque_ != 0) body_->ApplyTorque(pending_torque_, true);
  }
  // Emptied even when nothing was applied, so forces on a disabled or kinematic body do not pile
  // up and strike all at once later.
  pending_force_ = {};
  pending_torque_ = 0;
  pending_point_forces_.clear();
}

// --- queries

Vec2 Rigidbody2D::position() const {
  return body_ ? from_box2d(body_->GetPosition()) : transform().position().xy();
}

float Rigidbody2D::rotation() const {
  // Box2D does not wrap its angle: a body turned two and a quarter times from 0 reads 810.
  return body_ ? body_->GetAngle() * kRadToDeg : 0;
}

Vec2 Rigidbody2D::world_center_of_mass() const {
  if (!body_) return transform().position().xy();
  if (physics_) physics_->sync();
  return from_box2d(body_->GetWorldCenter());
}

bool Rigidbody2D::is_awake() const {
  return body_ && body_->IsAwake();
}

void Rigidbody2D::wake_up() {
  if (body_) body_->SetAwake(true);
}

void Rigidbody2D::sleep() {
  // Putting a body to sleep this way also zeroes its velocities and its gathered forces.
  if (body_ && body_->GetType() != b2_staticBody) body_->SetAwake(false);
}

bool Rigidbody2D::is_touching(const Collider2D& other) const {
  for (Collider2D* c : colliders_)
    if (c->is_touching(other)) return true;
  return false;
}

// --- keeping Box2D and the object in step

bool Rigidbody2D::fixed_rotation() const {
  // Either source is enough, so a precision lock outlasts set_constraints(None).
  return rotation_locked_ || has(constraints_, RigidbodyConstraints::FreezeRotation);
}

void Rigidbody2D::lock_rotation_for_precision(const Collider2D& cause) {
  if (rotation_locked_) return;
  rotation_locked_ = true;
  // Goes past warn_once(), so an earlier warning cannot swallow this one; rotation_locked_ already
  // limits it to one.
  PhysicsWorld::warn(
      *this, "a collider on " + cause.game_object().path() +
                 " is too small for its distance from the body to turn it; the body no longer rotates");
  if (body_) body_->SetFixedRotation(true);
}

void Rigidbody2D::apply_mass() {
  mass_dirty_ = false;
  // Only dynamic bodies have a mass in Box2D. The others lose nothing by returning here, since
  // set_body_type() calls this again when the type changes.
  if (!body_ || body_->GetType() != b2_dynamicBody) return;
  // Starts again from the densities, so the scaling below never builds on a mass set earlier.
  body_->ResetMassData();
  if (use_auto_mass_) return;
  // Keep the colliders' centre of mass and the shape of their inertia; scale both to the set mass.
  b2MassData md;
  body_->GetMassData(&md);
  float center2 = b2Dot(md.center, md.center);
  float inertia_at_center = md.I - md.mass * center2;
  float k = md.mass > 0 ? mass_ / md.mass : 1;
  b2MassData set;
  set.mass = mass_;
  set.center = md.center;
  // No inertia about the centre, as with a fixed rotation, is passed on as 0, which Box2D takes as
  // a body that does not turn.
  set.I = inertia_at_center > 0 ? inertia_at_center * k + mass_ * center2 : 0;
  // Box2D asserts that the inertia about the centre stays positive; rounding can break that far off-centre.
  if (set.I > 0 && !(set.I - mass_ * center2 > 0)) set.I = 0;
  body_->SetMassData(&set);
}

// Always anchors at the body's present position, so it has to run again after a teleport or the
// old joint would pull the body back.
void Rigidbody2D::rebuild_constraint_joint() {
  constraint_joint_.joint.reset();
  if (!body_ || !physics_) return;
  bool fx = has(constraints_, RigidbodyConstraints::FreezePositionX);
  bool fy = has(constraints_, RigidbodyConstraints::FreezePositionY);
  if (!fx && !fy) return;
  b2Body& ground = physics_->ground();
  b2Vec2 at = body_->GetPosition();
  b2Joint* j;
  // Frozen on both axes: pinned where it is. On one axis: kept on a line through where it is.
  if (fx && fy) {
    b2RevoluteJointDef def;
    def.bodyA = &ground;
    def.bodyB = body_.get();
    // A world position serves as the ground's local anchor, which relies on the ground body lying
    // unrotated at the origin. The other anchor is the body's origin, not its centre of mass.
    def.localAnchorA = at;
    def.localAnchorB.SetZero();
    def.userData.pointer = reinterpret_cast<uintptr_t>(&constraint_joint_);
    j = physics_->b2world_->CreateJoint(&def);
  } else {
    b2WheelJointDef def;
    def.bodyA = &ground;
    def.bodyB = body_.get();
    def.localAnchorA = at;
    def.localAnchorB.SetZero();
    // The axis is the direction left free: freezing X gives (0, 1), so the body slides along Y. A
    // wheel joint still lets it turn, where a prismatic joint would hold the angle too.
    def.localAxisA = fx ? b2Vec2(0, 1) : b2Vec2(1, 0);
    def.userData.pointer = reinterpret_cast<uintptr_t>(&constraint_joint_);
    j = physics_->b2world_->CreateJoint(&def);
  }
  constraint_joint_.joint.reset(j);
}

void Rigidbody2D::sync_pose() {
  std::uint64_t v = transform().version();
  if (v == synced_version_) return;
  // Noted before the pose is checked, so a rejected position is not looked at again until the
  // object moves once more.
  synced_version_ = v;
  Pose2D pose = pose_of(Affine2D::project(transform().world()));
  if (!within_physics_reach(pose.position) || !std::isfinite(pose.angle)) {
    warn_once("the object was moved to a position that is not finite or too far out; the body stays");
    return;
  }
  b2Vec2 at = body_->GetPosition();
  float angle = body_->GetAngle();
  // Takes the shortest way round: with the body at 350 degrees and the object at 10, the turn is
  // 20 and the body goes to 370.
  float turn = std::remainder(pose.angle - angle, 2 * kPi);
  // The angle gets a tolerance because it is recovered from the transform with rounding, which
  // alone would otherwise wake a resting body and remake its joint.
  if (pose.position.x != at.x || pose.position.y != at.y || std::fabs(turn) > 1e-6f) {
    // Keep Box2D's angle continuous (it is not wrapped) so that hinge limits see no jump.
    body_->SetTransform(to_box2d(pose.position), angle + turn);
    body_->SetAwake(true);
    rebuild_constraint_joint();
  }
  // Read from the body rather than from the pose, so write_back() finds no difference left by
  // rounding.
  synced_x_ = body_->GetPosition().x;
  synced_y_ = body_->GetPosition().y;
  synced_angle_ = body_->GetAngle();
}

void Rigidbody2D::write_back() {
  b2Vec2 p = body_->GetPosition();
  float a = body_->GetAngle();
  // Exact comparison works because these are copies of the body's own floats; a resting body
  // leaves its object untouched.
  if (p.x == synced_x_ && p.y == synced_y_ && a == synced_angle_) return;
  Transform& t = transform();
  if (p.x != synced_x_ || p.y != synced_y_) t.set_position({p.x, p.y, t.position().z});
  if (a != synced_angle_) {
    float turn = (a - synced_angle_) * kRadToDeg;
    // For a plain z rotation, twice atan2(z, w) is the current angle: z and w both near 0.707 give
    // 90 degrees, and a turn of 5 writes 95.
    Quat q = t.rotation();
    // A plain 2D rotation is rewritten whole, so that many small turns do not pile up rounding; a
    // mirrored or tilted one is turned about the world z axis, which keeps the mirror.
    if (q.x == 0 && q.y == 0)
      t.set_rotation(Quat::from_angle_z(2 * std::atan2(q.z, q.w) * kRadToDeg + turn));
    else
      t.set_rotation(Quat::from_angle_z(turn) * q);
  }
  synced_x_ = p.x;
  synced_y_ = p.y;
  synced_angle_ = a;
}

}  // namespace engine
