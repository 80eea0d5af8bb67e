// The molotov and its fire: the thrown bottle (`Fire`), which breaks into a fan of fire pieces, and
// each fire piece (`Effect_Fire`, on the piece's second child), which comes to rest where it lands and
// keeps burning: it sets planks alight, sets off TNT and sets zombies on fire until they die.
#pragma once

#include "platform/object/behaviour.hpp"

namespace engine {
class Collider2D;
class Rigidbody2D;
}  // namespace engine

namespace zorbelin {

class Wood;
class ZombieManager;

class Fire : public engine::Behaviour {
 public:
  void on_start() override;
  void on_trigger_begin(const engine::Contact& c) override;
  void on_collision_begin(const engine::Contact& c) override;
  engine::Routine DestroyFire();
};

class Effect_Fire : public engine::Behaviour {
 public:
  float t = 0;
  engine::Ref<engine::Rigidbody2D> prent_rig;
  engine::Ref<engine::Collider2D> col2d;

  void on_start() override;
  void on_physics_step() override;
  void on_collision_begin(const engine::Contact& c) override;
  void on_trigger_begin(const engine::Contact& c) override;
  void on_destroyed() override;

  engine::Routine waitFire(engine::Ref<engine::GameObject> abc);
  engine::Routine SubBlood(engine::Ref<engine::Collider2D> collision,
                           engine::Ref<engine::GameObject> zomFire);

  // Sets the plank alight, and every other plank that lies on a plank with it.
  void IgnitePlank(Wood& w);
  // Sets the zombie that owns `zombie_collider` on fire.
  void SetOnFire(engine::Collider2D& zombie_collider);

 private:
  engine::GameObject* root() const { return game_object().parent(); }
  // Something solid lies just under the resting piece.
  bool Supported() const;
  bool resting_ = false;
};

}  // namespace zorbelin
