// The user interface below the object tree: lays the canvases out for the window, and routes the
// pointer to buttons and scroll views. It listens to Input, so a scripted press headless reaches a
// button by the same path as a click in the window; Input still reports every press and release to
// the game, including those that hit a button.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/object/world.hpp"

namespace engine {

class Button;
class Canvas;
class ScrollView;
class UiRect;

class UiSystem : public System {
 public:
  explicit UiSystem(World& world);
  static UiSystem& of(World& world) { return world.system<UiSystem>(); }

  // The main camera into the pointer's viewport, the canvases to the window, anchored elements to
  // their parents' rectangles: those whose parent, parent's size or own stretch changed since they
  // were last laid out, every one after a rectangle, canvas or UiCompact came or went.
  void layout();
  // How many rectangles the last layout moved or resized (none in a frame where nothing changed).
  int rects_laid_out() const { return rects_laid_out_; }
  // A component the layout looks up came or went: the next layout looks them all up again.
  void structure_changed() { structure_changed_ = true; }
  // The topmost pointer target under a world point, in reverse draw order: an active object with a
  // button, a scroll view, or an image (or label) that is a raycast target.
  GameObject* hit_test(Vec2 world) const;
  // Screen pixels a press must travel before it drags a scroll view (and is no longer a click).
  float drag_threshold() const;

  void add_rect(UiRect* r);
  void remove_rect(UiRect* r);
  void add_canvas(Canvas* c);
  void remove_canvas(Canvas* c);

  // Once a frame, before the every-frame hooks, so game code sees the layout the frame is drawn with.
  void sample_input() override;
  void scene_unloading() override { reset(); }

 private:
  void on_pointer(const PointerEvent& e);
  void reset();

  World& world_;
  std::vector<UiRect*> rects_;
  std::vector<Canvas*> canvases_;
  std::int64_t laid_out_frame_ = -1;
  bool structure_changed_ = true;
  int rects_laid_out_ = 0;
  // The press under way.
  bool down_ = false;
  bool dragging_ = false;
  bool click_ok_ = false;
  Vec2 press_screen_;
  Ref<Button> pressed_;
  Ref<ScrollView> drag_target_;
};

}  // namespace engine
