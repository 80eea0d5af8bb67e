// Showing and hiding the scene objects that the game's fields name (any of which may be missing).
#pragma once

#include "platform/object/game_object.hpp"

namespace zorbelin {

inline bool shown(const engine::Ref<engine::GameObject>& o) {
  return o && o->active_self();
}

inline void set_shown(const engine::Ref<engine::GameObject>& o, bool on) {
  if (o) o->set_active(on);
}

}  // namespace zorbelin
