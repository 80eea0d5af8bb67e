#include "platform/ui/bob.hpp"

#include <cmath>

#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"

namespace engine {

ZB_REGISTER(Bob) {
  f.field("amplitude", &Bob::amplitude);
  f.field("period", &Bob::period);
}

void Bob::on_frame() {
  t_ += world().clock().unscaled_delta_time();
  float phase = period > 0 ? static_cast<float>(std::fmod(t_, period) / period) : 0;
  // Half a sine: out and back, resting a moment at the start like a finger tapping.
  Vec2 offset = amplitude * std::sin(phase * kPi);
  Vec3 p = transform().local_position();
  transform().set_local_position({p.x - applied_.x + offset.x, p.y - applied_.y + offset.y, p.z});
  applied_ = offset;
}

// Hidden, the hand gives its offset back, so that it shows again exactly where it was put.
void Bob::on_disabled() {
  Vec3 p = transform().local_position();
  transform().set_local_position({p.x - applied_.x, p.y - applied_.y, p.z});
  applied_ = {};
  t_ = 0;
}

}  // namespace engine
