/*
 * Deletes each Box2D object through the body or world it belongs to, so that owner must still
 * exist when a handle deletes.
 */
#include "platform/physics/box2d_handles.hpp"

#include <box2d/box2d.h>

namespace engine {

void Box2dBodyDeleter::operator()(b2Body* body) const {
  body->GetWorld()->DestroyBody(body);
}

void Box2dFixtureDeleter::operator()(b2Fixture* fixture) const {
  fixture->GetBody()->DestroyFixture(fixture);
}

void Box2dJointDeleter::operator()(b2Joint* joint) const {
  joint->GetBodyA()->GetWorld()->DestroyJoint(joint);
}

}  // namespace engine
