// Services that live across scene loads: the first copy claims the slot and becomes persistent; any
// later copy (each scene brings one) destroys its own object at once.
#pragma once

#include "platform/object/behaviour.hpp"
#include "platform/object/world.hpp"

namespace engine {

// Call from on_created. Returns false when another copy already holds `slot`.
template <class T>
bool claim_single_instance(T& self, Ref<T>& slot) {
  if (slot && slot.get() != &self) {
    self.world().destroy(self.game_object());
    return false;
  }
  slot = Ref<T>(self);
  self.game_object().set_persistent(true);
  return true;
}

}  // namespace engine
