// The TNT crate: a bullet, a tesla charge, a blast or a fire piece sets it off; a molotov only breaks on
// it, throwing fire pieces that set it off when they touch it. It keeps no exploded flag: every such
// contact before it is gone makes another blast.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class TNT : public engine::Behaviour {
 public:
  void on_collision_begin(const engine::Contact& c) override;
  void on_trigger_begin(const engine::Contact& c) override;

 private:
  void GoOff(const char* source);
  void MolotovBreaks(engine::GameObject& molotov, engine::Vec2 at);
};

}  // namespace zorbelin
