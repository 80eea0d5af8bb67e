// A gentle back-and-forth nudge (a pointing hand tapping at what it points at). It adds its offset to
// wherever the object is, so code may move or re-parent the object meanwhile; runs on unscaled time,
// so it keeps going while the game is paused.
#pragma once

#include "platform/object/behaviour.hpp"

namespace engine {

class Bob : public Behaviour {
 public:
  Vec2 amplitude{0, 12};  // in the parent's units, at the far end of the swing
  float period = 0.8f;    // seconds for a swing there and back

  // The offset the object carries now, in the parent's units.
  Vec2 offset() const { return applied_; }

  void on_frame() override;
  void on_disabled() override;

 private:
  Vec2 applied_;  // the offset the object carries now
  double t_ = 0;
};

}  // namespace engine
