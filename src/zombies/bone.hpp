// A piece of debris (a bone, a limb) that vanishes in a puff of black smoke a while after it appears.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class Bone : public engine::Behaviour {
 public:
  void on_start() override;

  engine::Routine WaitBone(float t);
};

}  // namespace zorbelin
