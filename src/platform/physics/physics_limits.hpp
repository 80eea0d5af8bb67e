// How large a thing the physics layer takes. Box2D is made for objects from centimetres to tens of
// metres; these bounds leave room for any level while keeping its sums (areas, masses, inertia) far
// from what a float can hold, where Box2D's own checks would stop the game.
#pragma once

#include <cmath>

#include "platform/data/field_traits.hpp"
#include "platform/math/vec.hpp"

namespace engine {

// Data files: collider sizes, radii, offsets, outline points and hinge anchors.
inline constexpr NumberRange kPhysicsSizeRange{-1000, 1000};
// Only the top is bounded: a density below zero counts as zero, a mass that is not positive as 1.
inline constexpr NumberRange kDensityRange{-kMaxDataNumber, 1000};
inline constexpr NumberRange kMassRange{-kMaxDataNumber, 100000};
inline constexpr NumberRange kGravityScaleRange{-1000, 1000};

// Run time: no body is placed, and no piece of a collider reaches, further than this from the world's
// origin (a body) or from its body (a piece). Nested scales can multiply legal sizes past it.
inline constexpr float kMaxPhysicsCoordinate = 100000;

inline bool within_physics_reach(Vec2 p) {
  return std::fabs(p.x) <= kMaxPhysicsCoordinate && std::fabs(p.y) <= kMaxPhysicsCoordinate;  // NaN fails
}

}  // namespace engine
