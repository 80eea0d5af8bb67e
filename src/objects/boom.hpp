// The thrown grenade: launched along the aim guide's arc, it goes off when its 3-second fuse ends.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class Boom : public engine::Behaviour {
 public:
  void on_start() override;
  engine::Routine Fuse();
};

// The thrown molotov: the grenade's launch, a quarter faster; it is gone after 5 seconds at the latest.
class Fire : public engine::Behaviour {
 public:
  void on_start() override;
  engine::Routine DestroyFire();
};

}  // namespace zorbelin
