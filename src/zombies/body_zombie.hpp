// The zombie's torso: everything that touches it — bullets, iron boxes, gears, molotovs, planks,
// tesla charges, electricity, blasts — and the four timed death routines.
#pragma once

#include <vector>

#include "platform/data/prefab.hpp"
#include "platform/math/vec.hpp"
#include "platform/object/behaviour.hpp"

namespace engine {
class BoxCollider2D;
class Rigidbody2D;
}  // namespace engine

namespace zorbelin {

class Bullet;
class ZombieManager;

class BodyZombie : public engine::Behaviour {
 public:
  engine::Ref<ZombieManager> zombieManager;
  engine::Ref<engine::Rigidbody2D> rigidbody;
  engine::Ref<Bullet> bulletmanager;
  engine::Ref<engine::BoxCollider2D> box2d;
  // The loose limbs a blast throws out of the zombie (scene content; none: only its own parts fly).
  engine::Prefab prf_limbs;

  void on_collision_begin(const engine::Contact& c) override;
  void on_trigger_begin(const engine::Contact& c) override;

  engine::Routine ZombieDie();
  // `by_gear` marks a death by a gear, which also counts as one.
  engine::Routine Explosion(float t, bool by_gear = false);
  engine::Routine DieTesla();
  engine::Routine Electricity();

  // A point is at head height when it lies above the head's y less 0.05.
  bool AtHeadHeight(float y) const;

 private:
  engine::GameObject& zombie() const;
  void TornByGear(const engine::GameObject& gear, float factor);
  void Crushed(engine::GameObject& box, engine::Vec2 at, engine::GameObject* weapon_parent);
  void BulletHit(engine::GameObject& bullet, engine::Vec2 at);
  void MolotovBreaks(engine::GameObject& molotov, engine::Vec2 at);
  void Limbs(engine::Vec2 blast);
  // A torso coming apart re-makes its colliders, and with them its contacts: the gear or blast that
  // began it must not take it apart again through them. Another gear or blast still does.
  bool FirstMeeting(engine::GameObject& thing);

  std::vector<engine::Ref<engine::GameObject>> met_;
};

}  // namespace zorbelin
