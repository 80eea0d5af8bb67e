// The physics world: Box2D under the object tree.
//
// Created on first use (world.system<PhysicsWorld>()). Each fixed step it brings Box2D up to date with
// the scene (new colliders and bodies, teleports, scale changes), steps it, moves the objects of moving
// bodies, and then calls the contact hooks for the contacts that began or ended, in the order Box2D
// found them. Hooks run outside the Box2D step, so they may create, destroy and change anything; a
// contact involving an object whose destroy is pending is not reported.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/data/field_traits.hpp"
#include "platform/math/vec.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/box2d_handles.hpp"
#include "platform/physics/debug_outline.hpp"
#include "platform/physics/raycast_hit.hpp"

namespace engine {

class Behaviour;
class Collider2D;
class ContactRecorder;
class HingeJoint2D;
class Rigidbody2D;

class PhysicsWorld : public System {
 public:
  static constexpr Vec2 kDefaultGravity{0, -9.81f};
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;
  // Longest ray a cast follows; longer requests are cut to this.
  static constexpr float kMaxRayDistance = 1e6f;

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  World& world() const { return world_; }

  // Back to the default when a scene unloads; a scene file sets it with "gravity": [x, y].
  Vec2 gravity() const;
  void set_gravity(Vec2 gravity);

  // The first solid collider on a layer of `mask` that a ray from `origin` along `direction` meets within
  // `distance`. Triggers are never hit; neither is a collider the ray starts inside.
  RaycastHit raycast(Vec2 origin, Vec2 direction, float distance = kMaxRayDistance, LayerMask mask = {});
  // Colliders on a layer of `mask` that contain the point / overlap the circle, in Box2D's query order.
  Collider2D* overlap_point(Vec2 point, LayerMask mask = {}, bool include_triggers = false);
  std::vector<Collider2D*> overlap_circle(Vec2 center, float radius, LayerMask mask = {},
                                          bool include_triggers = false);

  // The debug overlay of collider outlines; the renderer draws them while this is on.
  bool debug_draw() const { return debug_draw_; }
  void set_debug_draw(bool on) { debug_draw_ = on; }
  void debug_outlines(const std::function<void(const DebugOutline&)>& draw);

  // Brings Box2D up to date with the scene now. Steps and queries do this themselves.
  void sync();

  // For tools and tests; game code goes through the components.
  b2World& box2d() { return *b2world_; }

  void physics_step(float dt) override;
  void scene_unloading() override;

  // One line on stderr about bad physics input on `who`'s object.
  static void warn(const Behaviour& who, std::string_view what);

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class HingeJoint2D;
  class Goodbyes;

  void add(Rigidbody2D& b);
  void remove(Rigidbody2D& b);
  void add(Collider2D& c);
  void remove(Collider2D& c);
  void add(HingeJoint2D& j);
  void remove(HingeJoint2D& j);
  void queue_forces(Rigidbody2D& b);
  template <class T>
  static void add_to(std::vector<T*>& list, T& item);
  template <class T>
  void remove_from(std::vector<T*>& list, T& item);
  template <class T>
  static void close_holes(std::vector<T*>& list);
  b2Body& ground() { return *ground_; }
  void compact();
  void write_back();
  void record_versions();

  World& world_;
  WorldHandle b2world_;
  std::unique_ptr<ContactRecorder> contacts_;
  std::unique_ptr<Goodbyes> goodbyes_;
  BodyHandle ground_;  // joints to "the world" and the frozen-position constraints hang on it
  // Registration order, with holes (null) until the next compaction.
  std::vector<Rigidbody2D*> bodies_;
  std::vector<Collider2D*> colliders_;
  std::vector<HingeJoint2D*> joints_;
  bool holes_ = false;
  std::vector<Ref<Rigidbody2D>> forced_;
  struct Ordered {
    int depth;
    Rigidbody2D* body;
  };
  std::vector<Ordered> write_order_;
  bool debug_draw_ = false;
};

}  // namespace engine
