// The zombie's head: a plank that comes down on it from above crushes the zombie. Headshots are the
// torso's rule, measured against the head's position.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class ZombieManager;

class HeadZombie : public engine::Behaviour {
 public:
  engine::Ref<ZombieManager> zombieManager;

  void on_start() override;
  void on_trigger_begin(const engine::Contact& c) override;

  engine::Routine WaitWood();
};

}  // namespace zorbelin
