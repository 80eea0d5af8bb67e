// An iron box: it rings under bullets (which glance off it by their own rule) and a blast shoves it
// sideways, the harder the further it stands to the side of the blast's centre.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class IronBox : public engine::Behaviour {
 public:
  // Horizontal speed per unit of horizontal distance from the blast's centre.
  static constexpr float kBlastShove = 4;

  void on_collision_begin(const engine::Contact& c) override;
  void on_trigger_begin(const engine::Contact& c) override;
};

}  // namespace zorbelin
