/*
 * Keeps the UI laid out and turns pointer events into calls on buttons and scroll views. The
 * frame's own turn and the pointer handler both go through sample_input, which compares frame
 * numbers, so whichever comes first does the layout and hit tests see current positions. A press
 * remembers the button and scroll view it hit, enough movement turns it into a drag, and the
 * release decides between a click and the end of a drag.
 */
#include "platform/ui/ui_system.hpp"

#include <algorithm>

#include "platform/render/camera.hpp"
#include "platform/ui/backdrop.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/ui_rect.hpp"

namespace engine {

namespace {
// The search starts at `o` itself, and a null `o` gives null, so a hit test that found nothing can
// be passed straight in.
template <class T>
T* enabled_in_parents(GameObject* o) {
  for (; o; o = o->parent())
    for (auto* c : o->get_components<T>())
      if (c->enabled()) return c;
  return nullptr;
}
}  // namespace

UiSystem::UiSystem(World& world) : world_(world) {
  Input::of(world).add_listener([this](const PointerEvent& e) { on_pointer(e); });
}

void UiSystem::add_rect(UiRect* r) {
  structure_changed_ = true;
  if (std::find(rects_.begin(), rects_.end(), r) == rects_.end()) rects_.push_back(r);
}
void UiSystem::remove_rect(UiRect* r) {
  structure_changed_ = true;
  rects_.erase(std::remove(rects_.begin(), rects_.end(), r), rects_.end());
}
void UiSystem::add_canvas(Canvas* c) {
  structure_changed_ = true;
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
void UiSystem::remove_canvas(Canvas* c) {
  structure_changed_ = true;
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}

void UiSystem::layout() {
  sync_viewport_to_camera(world_);
  const Viewport& view = Input::of(world_).viewport();
  // Both loops walk copies, so a component that registers or unregisters during layout does not
  // invalidate the iteration.
  for (Canvas* c : std::vector<Canvas*>(canvases_)) c->layout(view);
  // Taken and cleared before the rectangles are laid out: a change reported by the canvases above
  // still counts now, one reported during the loop below waits for the next layout.
  const bool resolve = structure_changed_;
  structure_changed_ = false;
  rects_laid_out_ = 0;
  for (UiRect* r : std::vector<UiRect*>(rects_)) rects_laid_out_ += r->apply_anchor(resolve);
}

float UiSystem::drag_threshold() const {
  const Viewport& view = Input::of(world_).viewport();
  return 10.0f * Canvas::scale_for(view) * view.pixels_per_unit();
}

GameObject* UiSystem::hit_test(Vec2 world) const {
  struct Candidate {
    GameObject* object;
    int order;
    bool everywhere;  // a backdrop: it covers the whole screen
  };
  std::vector<Candidate> targets;
  world_.visit([&](GameObject& o) {
    if (!o.active_in_hierarchy()) return false;
    bool target = false, everywhere = false;
    int order = kUiSortingOrder;
    bool ordered = false;
    for (auto& b : o.behaviours()) {
      if (!b->enabled()) continue;
      Behaviour* p = b.get();
      // The first enabled drawable sets the object's order; later ones do not override it.
      if (auto* d = dynamic_cast<Drawable*>(p); d && !ordered) {
        order = d->sorting_order;
        ordered = true;
      }
      if (auto* img = dynamic_cast<Image*>(p)) target |= img->raycast_target;
      if (auto* lbl = dynamic_cast<Label*>(p)) target |= lbl->raycast_target;
      if (dynamic_cast<Button*>(p) || dynamic_cast<ScrollView*>(p)) target = true;
      if (auto* bd = dynamic_cast<Backdrop*>(p)) everywhere |= bd->catch_taps;
    }
    if (target || everywhere) targets.push_back({&o, order, everywhere});
    return true;
  });
  // Equal orders keep their visiting order, and the walk below runs backwards: with orders 5, 7, 7
  // the third object is tested first.
  std::stable_sort(targets.begin(), targets.end(), [](auto& a, auto& b) { return a.order < b.order; });
  for (auto it = targets.rbegin(); it != targets.rend(); ++it)
    if (it->everywhere || ui_contains_world(*it->object, world)) return it->object;
  return nullptr;
}

void UiSystem::reset() {
  down_ = dragging_ = click_ok_ = false;
  pressed_.reset();
  drag_target_.reset();
}

void UiSystem::sample_input() {
  if (laid_out_frame_ != world_.clock().frame()) {
    layout();
    laid_out_frame_ = world_.clock().frame();
  }
}

void UiSystem::on_pointer(const PointerEvent& e) {
  // Input applies its events before this system's own turn in the frame.
  sample_input();
  const Viewport& view = Input::of(world_).viewport();
  Vec2 at = view.screen_to_world(e.screen);
  switch (e.kind) {
    case PointerEvent::Kind::Down: {
      reset();
      down_ = true;
      click_ok_ = true;
      press_screen_ = e.screen;
      GameObject* hit = hit_test(at);
      pressed_ = Ref<Button>(enabled_in_parents<Button>(hit));
      // Looked up separately from the button, so a press on a button inside a scroll view holds
      // both until movement decides.
      drag_target_ = Ref<ScrollView>(enabled_in_parents<ScrollView>(hit));
      if (pressed_) pressed_->on_pointer_down.invoke();
      break;
    }
    case PointerEvent::Kind::Move:
      if (!down_ || !drag_target_) break;
      if (!dragging_ && distance(e.screen, press_screen_) >= drag_threshold()) {
        dragging_ = true;
        click_ok_ = false;
        // The drag begins at the press point, so the distance covered before the threshold is not
        // lost.
        drag_target_->begin_drag(view.screen_to_world(press_screen_));
      }
      if (dragging_ && drag_target_) drag_target_->drag(at);
      break;
    case PointerEvent::Kind::Up: {
      if (!down_) break;
      // Copied out before the reset, because the handlers below may run game code and must find no
      // press under way.
      Ref<Button> button = pressed_;
      Ref<ScrollView> scroll = drag_target_;
      bool was_dragging = dragging_, click = click_ok_;
      reset();
      if (button) button->on_pointer_up.invoke();
      // Without a scroll view no movement cancels the click, so this second hit test is what
      // rejects a release off the button.
      if (button && click && button->interactable && button->active_and_enabled() &&
          enabled_in_parents<Button>(hit_test(at)) == button.get())
        button->on_click.invoke();
      if (was_dragging && scroll) scroll->end_drag(at);
      break;
    }
  }
}

}  // namespace engine
