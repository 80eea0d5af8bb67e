/*
 * Passes enabling and routine calls on to the World, reached through object_, which is null until
 * the behaviour is attached.
 */
#include "platform/object/behaviour.hpp"

#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::set_enabled(bool enabled) {
  // Setting the current value again must not announce an activation change.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  world().object_activation_changed(*object_);
}

void Behaviour::start_routine(Routine routine) {
  world().routines().start(*this, std::move(routine));
}

void Behaviour::stop_routines() {
  world().routines().stop_all(*this);
}

const std::string& Behaviour::type_name() const {
  // The result is a reference, so the empty name needs storage that outlives the call.
  static const std::string none;
  return type_ ? type_->name : none;
}

}  // namespace engine
