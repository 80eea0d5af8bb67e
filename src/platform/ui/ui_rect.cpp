/*
 * Keeps an element in place relative to its parent as the parent's size changes, and answers
 * whether a world point lies on an object. The layout remembers the parent and the size it last
 * worked for, and moves the element by the difference alone. That is why changes made to the
 * position by other code survive. It reads the parent's current size, so within a pass parents
 * have to be laid out before their children.
 */
#include "platform/ui/ui_rect.hpp"

#include "platform/data/type_registry.hpp"
#include "platform/render/drawable.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_compact.hpp"
#include "platform/ui/ui_system.hpp"

namespace engine {

ZB_REGISTER(UiRect) {
  f.field("size", &UiRect::size);
  f.field("pivot", &UiRect::pivot);
  f.field("anchor", &UiRect::anchor);
  f.field("stretch", &UiRect::stretch);
}

Vec3 UiRect::world_center() const {
  return transform().transform_point(Vec3(local_rect().center()));
}

bool UiRect::contains_world(Vec2 world) const {
  return ui_contains_world(game_object(), world);
}

bool UiRect::apply_anchor(bool resolve) {
  GameObject* parent = game_object().parent();
  if (!parent) return false;
  // The lookups are cached per parent; `resolve` forces them afresh when components may have
  // changed under the same parent.
  if (resolve || resolved_in_.get() != parent) {
    resolved_in_ = Ref<GameObject>(parent);
    parent_canvas_ = Ref<Canvas>(parent->get_component<Canvas>());
    parent_rect_ = Ref<UiRect>(parent->get_component<UiRect>());
    compact_ = Ref<UiCompact>(game_object().get_component<UiCompact>());
  }
  Vec2 parent_size, parent_pivot{0.5f, 0.5f}, parent_authored{0, 0};
  if (Canvas* canvas = parent_canvas_.get()) {
    parent_size = canvas->size();
    parent_authored = {Canvas::kReferenceWidth, Canvas::kHeight};
  } else if (UiRect* r = parent_rect_.get()) {
    parent_size = r->size;
    parent_pivot = r->pivot;
    // Children of a stretched parent were placed against its size before stretching. While that is
    // still unrecorded, the current size serves.
    if (r->stretch) parent_authored = r->authored_size_ == Vec2{0, 0} ? r->size : r->authored_size_;
  } else {
    return false;
  }
  UiCompact* compact = compact_.get();
  // Laid out for this parent at this size already: nothing would move.
  if (anchor.laid_out_in.get() == parent && anchor.laid_out_for == parent_size &&
      anchor.laid_out_for != Vec2{0, 0} &&
      (!stretch || (authored_size_ != Vec2{0, 0} && size == parent_size)) &&
      (!compact || !compact->pending(parent_size)))
    return false;
  if (stretch) {
    // Saved before the first overwrite, since children need it for their own first layout.
    if (authored_size_ == Vec2{0, 0}) authored_size_ = size;
    size = parent_size;
  }
  // A zero size marks an element not laid out yet, which starts from the authored size. One moved
  // to another parent starts from that parent's present size, so it stays where it was put.
  if (anchor.laid_out_for == Vec2{0, 0})
    anchor.laid_out_for = parent_authored != Vec2{0, 0} ? parent_authored : parent_size;
  else if (anchor.laid_out_in.get() != parent)
    anchor.laid_out_for = parent_size;
  anchor.laid_out_in = Ref<GameObject>(parent);
  Vec2 grown = parent_size - anchor.laid_out_for;
  // On a canvas grown from 1280 to 1680, an anchor at x 1 against a pivot of 0.5 shifts the
  // element by 0.5 * 400 = 200.
  Vec2 shift{(anchor.point.x - parent_pivot.x) * grown.x, (anchor.point.y - parent_pivot.y) * grown.y};
  anchor.laid_out_for = parent_size;
  if (shift != Vec2{0, 0}) {
    Vec3 p = transform().local_position();
    transform().set_local_position({p.x + shift.x, p.y + shift.y, p.z});
  }
  if (compact) compact->apply(parent_size);
  return true;
}

void UiRect::on_enabled() {
  UiSystem::of(world()).add_rect(this);
}
void UiRect::on_disabled() {
  UiSystem::of(world()).remove_rect(this);
}

// An object without a UiRect counts as a 100 x 100 square about its origin.
Bounds2 ui_rect_of(const GameObject& o) {
  if (auto* r = o.get_component<UiRect>()) return r->local_rect();
  return {{-50, -50}, {50, 50}};
}

bool ui_contains_world(const GameObject& o, Vec2 world) {
  const Transform& t = o.transform();
  // A collapsed transform cannot be inverted, so it contains no point.
  if (is_degenerate(t)) return false;
  Vec2 local = t.inverse_transform_point(Vec3(world)).xy();
  Bounds2 r = ui_rect_of(o);
  return local.x >= r.min.x && local.x <= r.max.x && local.y >= r.min.y && local.y <= r.max.y;
}

}  // namespace engine
