// Turns a kinematic body at a steady rate (gears).
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class Spinner : public engine::Behaviour {
 public:
  float degreesPerSecond = 90;
  void on_start() override;
};

}  // namespace zorbelin
