// The straight-flying projectiles, bullet and tesla charge: launch speed, rotation along the flight,
// and the ricochet that sends them along the path the aim guide predicted.
#pragma once

#include <memory>
#include <vector>

#include "platform/data/prefab.hpp"
#include "platform/math/vec.hpp"
#include "platform/object/behaviour.hpp"

namespace engine {
class Rigidbody2D;
}

namespace zorbelin {

class Bullet : public engine::Behaviour {
 public:
  engine::Ref<engine::Rigidbody2D> _rigidbody;
  int number_life = 0;
  engine::Vec2 _direction;
  engine::Vec2 pos_0;
  std::shared_ptr<const std::vector<engine::Vec2>> lst_pos_bullet;

  void on_start() override;
  void on_physics_step() override;
  void on_trigger_begin(const engine::Contact& c) override;
  void on_collision_begin(const engine::Contact& c) override;

  // The ricochet, at the contact point `posColi`; the caller has already spent one ricochet.
  void MoveBullet(engine::Vec2 posColi);

  static constexpr float kLifeSeconds = 8;

 private:
  void SetSpeed();
  engine::Routine LifeTimer();
};

}  // namespace zorbelin
