/*
 * Turns the pointer events, keys and wheel movement queued since the last sample into the state
 * for one frame. sample_input empties the queues, passes each event through admit, updates the
 * pointer state and then tells the listeners.
 */
#include "platform/input/input.hpp"

#include <algorithm>

namespace engine {

bool Input::key(std::string_view name) const {
  return std::find(keys_.begin(), keys_.end(), name) != keys_.end();
}

const std::vector<std::string>& Input::key_names() {
  static const std::vector<std::string> names{"back", "left", "right", "up", "down", "pageup", "pagedown",
                                              "home", "end",  "f1",    "f2", "f3",   "f4",     "f5",
                                              "f6",   "f7",   "f8",    "f9", "f10",  "f11",    "f12"};
  return names;
}

bool Input::is_key_name(std::string_view name) {
  const auto& names = key_names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The gate is asked only on Down, and the Move and Up that follow share its answer, so a refused
// press never shows up as a release. Events from the game bypass it.
bool Input::admit(const PointerEvent& e) {
  if (!player_gate_ || e.from_game) return true;
  switch (e.kind) {
    case PointerEvent::Kind::Down:
      player_pressing_ = player_gate_(e.screen);
      return player_pressing_;
    case PointerEvent::Kind::Move:
      return player_pressing_;
    case PointerEvent::Kind::Up: {
      const bool took = player_pressing_;
      player_pressing_ = false;
      return took;
    }
  }
  return true;
}

void Input::sample_input() {
  pressed_ = released_ = false;
  keys_.clear();
  keys_.swap(queued_keys_);
  wheel_ = queued_wheel_;
  queued_wheel_ = {0, 0};
  // Events queued by a listener wait for the next sample.
  std::vector<PointerEvent> events;
  events.swap(queued_);
  // A press and its release can arrive in one frame (a quick tap): both are seen this frame.
  for (const PointerEvent& e : events) {
    if (!admit(e)) continue;
    screen_ = e.screen;
    switch (e.kind) {
      case PointerEvent::Kind::Down:
        held_ = true;
        pressed_ = true;
        break;
      case PointerEvent::Kind::Move:
        break;
      case PointerEvent::Kind::Up:
        held_ = false;
        released_ = true;
        break;
    }
    // Listeners see the state as of this event, not the whole batch.
    for (auto& l : listeners_) l(e);
  }
  (void)world_;
}

}  // namespace engine
