/*
 * Switches an element between its normal and compact placement by relative changes to its
 * transform, and reports its own coming and going to the UI system.
 */
#include "platform/ui/ui_compact.hpp"

#include "platform/data/type_registry.hpp"
#include "platform/ui/ui_system.hpp"

namespace engine {

ZB_REGISTER(UiCompact) {
  f.field("below", &UiCompact::below);
  f.field("offset", &UiCompact::offset);
  f.field("scale", &UiCompact::scale);
}

void UiCompact::on_enabled() {
  UiSystem::of(world()).structure_changed();
}
void UiCompact::on_disabled() {
  UiSystem::of(world()).structure_changed();
}

void UiCompact::apply(Vec2 parent_size) {
  if (!pending(parent_size)) return;
  bool want = enabled() && parent_size.x < below;
  compact_ = want;
  float sign = want ? 1.0f : -1.0f;
  // Undoing reverses the same numbers, a scale of 0.8 coming back through 1.25, so offset and
  // scale must not change while the element is compact.
  float k = want ? scale : 1 / scale;
  Vec3 p = transform().local_position();
  transform().set_local_position({p.x + sign * offset.x, p.y + sign * offset.y, p.z});
  Vec3 s = transform().local_scale();
  transform().set_local_scale({s.x * k, s.y * k, s.z});
}

}  // namespace engine
