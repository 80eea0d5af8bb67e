// Owning handles for Box2D bodies, fixtures and joints.
//
// Box2D destroys a body's fixtures and joints with the body. Whoever holds a handle to one of those
// hears of it through PhysicsWorld's destruction listener and must `release()` the handle without
// deleting; every other path deletes through these deleters.
#pragma once

#include <memory>

class b2Body;
class b2Fixture;
class b2Joint;
class b2World;

namespace engine {

struct Box2dBodyDeleter {
  void operator()(b2Body* body) const;
};
struct Box2dFixtureDeleter {
  void operator()(b2Fixture* fixture) const;
};
struct Box2dJointDeleter {
  void operator()(b2Joint* joint) const;
};

using BodyHandle = std::unique_ptr<b2Body, Box2dBodyDeleter>;
using FixtureHandle = std::unique_ptr<b2Fixture, Box2dFixtureDeleter>;
using JointHandle = std::unique_ptr<b2Joint, Box2dJointDeleter>;
using WorldHandle = std::unique_ptr<b2World>;

// A joint that Box2D may take away (with one of its bodies). The joint's user data points at the slot,
// so that the destruction listener can empty it.
struct JointSlot {
  JointHandle joint;
};

}  // namespace engine
