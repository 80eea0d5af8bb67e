// The result of a ray cast.
#pragma once

#include "platform/math/vec.hpp"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;

struct RaycastHit {
  // Zero point and zero normal when nothing was hit: callers rely on that.
  Vec2 point;
  Vec2 normal;  // unit normal of the face that was hit, pointing back towards the ray's origin side
  Collider2D* collider = nullptr;
  GameObject* object = nullptr;  // the object that carries the collider
  Rigidbody2D* body = nullptr;   // the collider's body, null for a static collider
  float distance = 0;            // from the ray's origin to `point`

  explicit operator bool() const { return collider != nullptr; }
};

}  // namespace engine
