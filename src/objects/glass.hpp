// A glass pane: the first bullet or tesla charge to touch it shatters it. Blasts, fire and liquid
// leave it whole; bullets still glance off it by their own rule as it breaks.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class Glass : public engine::Behaviour {
 public:
  void on_collision_begin(const engine::Contact& c) override;
  void on_trigger_begin(const engine::Contact& c) override;
  void on_frame() override;

 private:
  void Shatter();
  bool shattered_ = false;
};

}  // namespace zorbelin
