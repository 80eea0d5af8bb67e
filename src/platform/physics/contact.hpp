// What a contact hook receives: one side's view of two colliders that began or stopped touching.
#pragma once

#include <array>

#include "platform/math/vec.hpp"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;

// The pointers stay valid for the duration of the hook (destroys wait for the end of the frame); keep
// a Ref to anything needed later.
struct Contact {
  // This side.
  Collider2D* collider = nullptr;
  Rigidbody2D* body = nullptr;  // null for a collider without a body (static)
  // The other side.
  Collider2D* other_collider = nullptr;
  GameObject* other_object = nullptr;  // the object that carries other_collider
  Rigidbody2D* other_body = nullptr;   // null when the other collider has no body

  bool trigger = false;  // one side (or both) is a trigger
  // World points of the touching manifold, first point first. Solid begins carry one or two; trigger
  // contacts and most ends carry none.
  int point_count = 0;
  std::array<Vec2, 2> points{};
  // Unit normal at the contact, pointing from the other collider towards this one (a box landing on a
  // floor gets (0, 1)). Zero when there are no points.
  Vec2 normal;

  // The first contact point, or (0, 0) when there is none.
  Vec2 point() const { return point_count > 0 ? points[0] : Vec2{}; }
  // The object of the other body, or of the other collider when it has no body: the object whose tag
  // "the other body's tag" means.
  GameObject& other_body_object() const;
};

}  // namespace engine
