/*
 * Moves a content object with the pointer and keeps it moving after the release. begin_drag
 * records where the pointer and the content were, drag works out each new position from those two
 * records, and end_drag only clears the flag, which leaves the glide or the spring to on_frame.
 * Pointer and view are converted to the space of the content's parent, where the content's local
 * position lives. Both drag and on_frame ask overshoot how far a position breaks the bounds.
 */
#include "platform/ui/scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "platform/data/type_registry.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_system.hpp"

namespace engine {

ZB_REGISTER(ScrollView) {
  f.field("content", &ScrollView::content);
  f.field("horizontal", &ScrollView::horizontal);
  f.field("vertical", &ScrollView::vertical);
  f.field("movement", &ScrollView::movement);
  f.field("elasticity", &ScrollView::elasticity);
  f.field("inertia", &ScrollView::inertia);
  f.field("decelerationRate", &ScrollView::deceleration_rate);
  f.field("onBeginDrag", &ScrollView::on_begin_drag);
  f.field("onDrag", &ScrollView::on_drag);
  f.field("onEndDrag", &ScrollView::on_end_drag);
}

namespace {
constexpr float kStopSpeed = 1;  // units per second below which a glide ends

// Pulling content past its edge moves it less and less: the stretch never exceeds the view's size.
float rubber(float over, float view_size) {
  if (view_size <= 0) return 0;
  // The stretch grows ever more slowly towards view_size. With a view of 100, a pull of 100 gives
  // (1 - 1/1.55) * 100, about 35, and a pull of 1000 gives about 85.
  float s = (1 - 1 / (std::fabs(over) * 0.55f / view_size + 1)) * view_size;
  return over < 0 ? -s : s;
}
}  // namespace

void ScrollView::on_created() {
  UiSystem::of(world());
  previous_position_ = content_position();
}

Vec2 ScrollView::content_position() const {
  GameObject* c = content.get();
  return c ? c->transform().local_position().xy() : Vec2{};
}

void ScrollView::set_content_position(Vec2 p) {
  GameObject* c = content.get();
  if (!c) return;
  // The old z is kept, so scrolling does not change the content's depth.
  Vec3 old = c->transform().local_position();
  c->transform().set_local_position({p.x, p.y, old.z});
}

Vec2 ScrollView::content_size() const {
  GameObject* c = content.get();
  UiRect* r = c ? c->get_component<UiRect>() : nullptr;
  return r ? r->size : Vec2{};
}

void ScrollView::set_content_size(Vec2 s) {
  GameObject* c = content.get();
  if (!c) return;
  UiRect* r = c->get_component<UiRect>();
  if (!r) r = &c->add_component<UiRect>();
  r->size = s;
}

Vec2 ScrollView::content_parent_point(Vec2 world) const {
  GameObject* c = content.get();
  // Without a content parent the scroll view's own space is used, so the conversion still has a
  // defined result.
  const Transform& space = c && c->parent() ? c->parent()->transform() : transform();
  return space.inverse_transform_point(Vec3(world)).xy();
}

// Returns the correction to add to `position`, not the excess itself: adding it puts the content
// exactly on its limit, and zero means the axis is within bounds.
Vec2 ScrollView::overshoot(Vec2 position) const {
  GameObject* c = content.get();
  if (!c || movement == Movement::Unrestricted) return {};
  // The view's rectangle seen from the content's parent (normally this object itself).
  Bounds2 view = ui_rect_of(game_object());
  Vec2 a = content_parent_point(transform().transform_point(Vec3(view.min)).xy());
  Vec2 b = content_parent_point(transform().transform_point(Vec3(view.max)).xy());
  // A negative scale or a rotation can swap the converted corners, so minimum and maximum are
  // taken again.
  Vec2 vmin{std::min(a.x, b.x), std::min(a.y, b.y)}, vmax{std::max(a.x, b.x), std::max(a.y, b.y)};
  Bounds2 cr = ui_rect_of(*c);
  Vec2 cmin = position + cr.min, cmax = position + cr.max;
  UiRect* rect = c->get_component<UiRect>();
  Vec2 pivot = rect ? rect->pivot : Vec2{0.5f, 0.5f};
  auto axis = [](float lo, float hi, float vlo, float vhi, float piv) {
    // Content smaller than the view may sit anywhere its pivot allows within the view.
    float excess = (vhi - vlo) - (hi - lo);
    // The widened span is exactly as wide as the view, which leaves one resting place chosen by
    // the pivot. For a view of -50..50 and content 60 wide with pivot 0.5, each side gains 20 and
    // the content rests centred; pivot 0 rests it against the low edge.
    if (excess > 0) {
      lo -= excess * piv;
      hi += excess * (1 - piv);
    }
    // A gap at the low edge gives a negative correction: content at -40..160 in a view of -50..50
    // returns -10.
    if (lo > vlo) return vlo - lo;
    if (hi < vhi) return vhi - hi;
    return 0.0f;
  };
  return {horizontal ? axis(cmin.x, cmax.x, vmin.x, vmax.x, pivot.x) : 0.0f,
          vertical ? axis(cmin.y, cmax.y, vmin.y, vmax.y, pivot.y) : 0.0f};
}

void ScrollView::begin_drag(Vec2 world) {
  dragging_ = true;
  // Taking hold of gliding content stops it; otherwise the old speed would carry over into the
  // release.
  velocity = {};
  drag_start_point_ = content_parent_point(world);
  drag_start_content_ = content_position();
  on_begin_drag.invoke();
}

void ScrollView::drag(Vec2 world) {
  if (!dragging_) return;
  // Measured from the start of the drag, not from the last event, so the rubber effect does not
  // build up and moving the pointer back brings the content back.
  Vec2 delta = content_parent_point(world) - drag_start_point_;
  Vec2 p = content_position();
  if (horizontal) p.x = drag_start_content_.x + delta.x;
  if (vertical) p.y = drag_start_content_.y + delta.y;
  Vec2 over = overshoot(p);
  if (movement == Movement::Clamped) {
    p += over;
  } else if (movement == Movement::Elastic) {
    Bounds2 view = ui_rect_of(game_object());
    // p + over is the edge itself; taking off the rubber value leaves the content past it by the
    // reduced stretch. With over.x = -100 and a view 100 wide, it stays about 35 beyond the edge.
    if (over.x != 0) p.x = p.x + over.x - rubber(over.x, view.size().x);
    if (over.y != 0) p.y = p.y + over.y - rubber(over.y, view.size().y);
  }
  // The position is written before on_drag fires, so handlers read the new one.
  set_content_position(p);
  on_drag.invoke();
}

void ScrollView::end_drag(Vec2) {
  if (!dragging_) return;
  dragging_ = false;
  on_end_drag.invoke();
}

void ScrollView::on_frame() {
  float dt = world().clock().unscaled_delta_time();
  // A zero time step would divide by zero in the speed measurement below.
  if (dt <= 0 || !content) return;
  Vec2 p = content_position();
  if (dragging_) {
    if (inertia) {
      Vec2 now = (p - previous_position_) / dt;
      // Blends the measured speed in gradually, so one uneven frame does not decide the glide: a
      // step of 0.02 s takes over 20 percent of the difference, and 0.1 s or more takes all of it.
      velocity = velocity + (now - velocity) * std::min(1.0f, dt * 10);
    }
  } else {
    Vec2 over = overshoot(p);
    for (int axis = 0; axis < 2; ++axis) {
      float& v = axis == 0 ? velocity.x : velocity.y;
      float& pos = axis == 0 ? p.x : p.y;
      float o = axis == 0 ? over.x : over.y;
      if (movement == Movement::Elastic && o != 0) {
        // Spring back to the edge; a glide that carried the content out stops here.
        float k = 1 - std::exp(-dt / std::max(elasticity, 1e-3f));
        pos += o * k;
        // The exponential never quite arrives, so a remainder under half a unit is added at once.
        if (std::fabs(o * (1 - k)) < 0.5f) pos += o * (1 - k);
        v = 0;
      } else if (inertia) {
        v *= std::pow(deceleration_rate, dt);
        if (std::fabs(v) < kStopSpeed) v = 0;
        pos += v * dt;
      } else {
        v = 0;
      }
    }
    if (movement == Movement::Clamped) {
      // Measured again because the loop above has moved p. Only the axis that hit its edge loses
      // its speed.
      Vec2 o = overshoot(p);
      p += o;
      if (o.x != 0) velocity.x = 0;
      if (o.y != 0) velocity.y = 0;
    }
    if (!horizontal) velocity.x = 0;
    if (!vertical) velocity.y = 0;
    if (p != content_position()) set_content_position(p);
  }
  // Read back after any move, so the next frame of a drag measures only what happened since this
  // one.
  previous_position_ = content_position();
}

}  // namespace engine
