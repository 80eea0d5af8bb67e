// A droplet of a pool (water or acid: they act the same). It stops on iron boxes and zombie parts,
// slows grenades, vanishes in kill zones, dissolves guns, eats zombies' health and flies off blasts.
#pragma once

#include "platform/object/behaviour.hpp"

namespace engine {
class Collider2D;
class Rigidbody2D;
}  // namespace engine

namespace zorbelin {

class ZombieManager;

class Water : public engine::Behaviour {
 public:
  engine::Ref<engine::Rigidbody2D> rid;

  void on_start() override;
  void on_collision_begin(const engine::Contact& c) override;
  void on_trigger_begin(const engine::Contact& c) override;

  engine::Routine WaitDieWater(engine::Ref<engine::Collider2D> collision);

  // Health one droplet eats.
  static constexpr float kAcidDamage = 0.6f;

 private:
  void Dissolve(engine::GameObject& gun);
  void Acid(engine::Collider2D& zombie_collider);
  void Splash(const engine::GameObject& blast);
};

}  // namespace zorbelin
