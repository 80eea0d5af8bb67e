// Shakes the main camera's picture once, before its first frame: put it on a blast's template.
#pragma once

#include "platform/object/behaviour.hpp"

namespace engine {

class CameraShake : public Behaviour {
 public:
  float amplitude = 0.15f;  // world units
  float duration = 0.3f;    // seconds

  void on_start() override;
};

}  // namespace engine
