// Colliders: the shapes of an object that touch other shapes.
//
// A collider belongs to the nearest Rigidbody2D on its object or a parent, and moves with it; without
// one it is static. Its offset and size are in its object's space and follow the object's world scale;
// at a scale of 0 it stops colliding. Changes take effect by the next physics step (or query).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/physics/affine_2d.hpp"
#include "platform/physics/box2d_handles.hpp"
#include "platform/physics/collider_shapes.hpp"

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

class Collider2D : public Behaviour {
 public:
  Collider2D();
  ~Collider2D() override;

  // A trigger (a Box2D sensor) reports trigger contacts and pushes nothing. Changing it re-makes the
  // collider's contacts: touching colliders get an end now and a begin of the new kind on a later step.
  bool is_trigger() const { return is_trigger_; }
  void set_trigger(bool trigger);

  Vec2 offset() const { return offset_; }
  void set_offset(Vec2 offset);
  float friction() const { return friction_; }
  void set_friction(float friction);
  // Restitution: 0 does not bounce, 1 bounces back at full speed.
  float bounciness() const { return bounciness_; }
  void set_bounciness(float bounciness);
  // Mass per unit area; decides the body's mass only with auto mass.
  float density() const { return density_; }
  void set_density(float density);
  // Colliders that share a negative group never touch each other (the parts of a rag-doll); sharing a
  // positive group they always do; 0 is no group. -32768 to 32767.
  int collision_group() const { return collision_group_; }
  void set_collision_group(int group);

  // The body this collider belongs to; null when it is static.
  Rigidbody2D* attached_rigidbody() const;
  bool is_touching(const Collider2D& other) const;
  bool overlap_point(Vec2 world_point) const;
  // Box2D fixtures standing for this collider now; 0 while it cannot collide (hidden, disabled, scale 0).
  int fixture_count() const { return static_cast<int>(fixtures_.size()); }

  void on_created() override;
  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;

 protected:
  // Adds this collider's pieces. `to_body` maps the collider object's space into the space of the body
  // it belongs to; `scale` is the object's world scale, for the sizes of round shapes.
  virtual void build_shapes(ColliderShapes& out, const Affine2D& to_body, Vec2 scale) const = 0;
  // For the setters of subclasses: the geometry changed.
  void geometry_changed() { needs_reshape_ = true; }

 private:
  friend class PhysicsWorld;
  friend class Rigidbody2D;
  friend struct ColliderFields;

  void sync();
  void detach();
  void release_fixtures();
  void create_fixtures();
  void rebuild_fixtures_now();
  void wake_neighbours();
  int16_t group_index();
  void fixture_lost(b2Fixture* fixture);
  Rigidbody2D* nearest_body() const;

  // Data.
  Vec2 offset_;
  bool is_trigger_ = false;
  float friction_ = 0.4f;
  float bounciness_ = 0;
  float density_ = 1;
  int collision_group_ = 0;
  bool enabled_in_data_ = true;

  // State.
  PhysicsWorld* physics_ = nullptr;
  int registry_slot_ = -1;
  bool live_ = false;
  Rigidbody2D* body_ = nullptr;
  BodyHandle static_body_;  // the collider's own body while it has no Rigidbody2D
  std::vector<FixtureHandle> fixtures_;
  ColliderShapes shapes_;
  bool needs_attach_ = true;
  bool needs_reshape_ = true;
  std::uint64_t synced_version_ = 0;
  bool warned_ = false;
};

}  // namespace engine
