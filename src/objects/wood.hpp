// A wooden plank: bullets glance off it and knock it back; it knows whether it lies on another plank (fire
// spreads between such planks) and whether it burns; its first child is its flame. Kill zones, tesla charges
// and blasts destroy it.
#pragma once

#include "platform/math/vec.hpp"
#include "platform/object/behaviour.hpp"

namespace engine {
class Rigidbody2D;
}

namespace zorbelin {

class Bullet;

// A plank's or loose body's own ricochet of the bullet that hit it at `point`: the bullet is gone once
// it has no ricochet left, otherwise it spends one and is sent along its reflected path.
void BounceBullet(Bullet& bullet, engine::Vec2 point);

class Wood : public engine::Behaviour {
 public:
  engine::Ref<Bullet> bulletmanager;
  // 5 while a contact with another plank lasts, -1 once one ends; otherwise the scene's value.
  int idWood = 0;
  bool isFire = false;
  engine::Ref<engine::Rigidbody2D> rid;

  void on_start() override;
  void on_collision_begin(const engine::Contact& c) override;
  void on_collision_end(const engine::Contact& c) override;
  void on_trigger_begin(const engine::Contact& c) override;
};

}  // namespace zorbelin
