// The thrown grenade: launched along the aim guide's arc, it goes off when its 3-second fuse ends and
// never on a contact. Its child trail slows it in water.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class Boom : public engine::Behaviour {
 public:
  void on_start() override;
  engine::Routine Fuse();
};

// On the grenade's child: each entry into water takes two thirds of the grenade's speed.
class TrailBoom : public engine::Behaviour {
 public:
  void on_trigger_begin(const engine::Contact& c) override;
};

// A marker that blast art can carry; it does nothing.
class Eff_Boom : public engine::Behaviour {};

}  // namespace zorbelin
