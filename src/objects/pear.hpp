// A loose body (a hanging sack, a stone on a ledge): held still by a non-dynamic body in the scene data
// until a bullet, tesla charge, grenade or molotov knocks it loose; then it falls and, once slow,
// settles dead instead of creeping.
#pragma once

#include "platform/object/behaviour.hpp"

namespace engine {
class Rigidbody2D;
}

namespace zorbelin {

class Bullet;

class Pear : public engine::Behaviour {
 public:
  engine::Ref<Bullet> bulletmanager;
  engine::Ref<engine::Rigidbody2D> rid;

  // Below both of these (units per second) the body stops.
  static constexpr float kSettleX = 0.2f, kSettleY = 0.05f;
  // Horizontal speed per unit between the body's centre and the bullet's contact, or the blast's centre.
  static constexpr float kShotPush = 5, kBlastPush = 2;

  void on_start() override;
  void on_physics_step() override;
  void on_collision_begin(const engine::Contact& c) override;
  void on_trigger_begin(const engine::Contact& c) override;

 private:
  void KnockLoose();
};

}  // namespace zorbelin
