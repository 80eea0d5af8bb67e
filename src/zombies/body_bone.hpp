// Holds a group of debris pieces (the children of its object's parent, itself among them) still for a
// moment, then throws them apart from the group's centre, and later removes itself.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class BodyBone : public engine::Behaviour {
 public:
  void on_start() override;

  engine::Routine WaitBone();
};

}  // namespace zorbelin
