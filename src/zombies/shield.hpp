// A zombie's shield: bullets and tesla charges bounce off it, a molotov breaks on it into fire, and a
// tesla charge's trigger reaches through it to kill the zombie.
#pragma once

#include <array>

#include "platform/math/vec.hpp"
#include "platform/object/behaviour.hpp"

namespace zorbelin {

class Bullet;
class BodyZombie;
class ZombieManager;

class Shield : public engine::Behaviour {
 public:
  engine::Ref<Bullet> bulletmanager;
  engine::Ref<ZombieManager> zombieManager;
  engine::Ref<BodyZombie> bodyZombie;

  void on_start() override;
  void on_collision_begin(const engine::Contact& c) override;
  void on_trigger_begin(const engine::Contact& c) override;

  // The one-time force of fire piece i when a molotov breaks on the shield: D is 4 when the molotov
  // came from below the shield, else -1.
  static std::array<engine::Vec2, 10> BurstForces(float D);
};

}  // namespace zorbelin
