// The remote charge: a bullet or a tesla charge through it demolishes the level's one object tagged
// "Bom2", once. It harms nothing else and never re-arms.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class BomRemote : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> bom2;
  bool isExploze = false;

  void on_start() override;
  void on_trigger_begin(const engine::Contact& c) override;
};

}  // namespace zorbelin
