// The data fields every collider type shares, for the registrations of the concrete types.
#pragma once

#include "platform/data/type_registry.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/physics_limits.hpp"

namespace engine {

// Binds the members that a derived collider inherits from Collider2D. Each member pointer is cast
// to one of T, so T must derive from Collider2D. A concrete type calls this and then binds its own
// fields, as EdgeCollider2DFields does with its points.
struct ColliderFields {
  template <class T>
  static void describe(FieldBinder<T>& f) {
    f.field("offset", static_cast<Vec2 T::*>(&Collider2D::offset_), kPhysicsSizeRange);
    f.field("isTrigger", static_cast<bool T::*>(&Collider2D::is_trigger_));
    f.field("friction", static_cast<float T::*>(&Collider2D::friction_));
    f.field("bounciness", static_cast<float T::*>(&Collider2D::bounciness_));
    f.field("density", static_cast<float T::*>(&Collider2D::density_), kDensityRange);
    f.field("collisionGroup", static_cast<int T::*>(&Collider2D::collision_group_));
    f.field("enabled", static_cast<bool T::*>(&Collider2D::enabled_in_data_));
  }
};

}  // namespace engine
