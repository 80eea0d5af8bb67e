// A scroll view: the object's rectangle is the viewport, `content` (a child with its own rectangle)
// moves under the pointer along the enabled axes, glides on with inertia after a release, and springs
// back (elastic) or stops (clamped) at its edges. Positions are the content's local position, in the
// scroll view's units; the content's pivot and anchor are its centre. Runs on unscaled time.
#pragma once

#include <array>

#include "platform/object/behaviour.hpp"
#include "platform/ui/ui_event.hpp"

namespace engine {

class ScrollView : public Behaviour {
 public:
  enum class Movement { Unrestricted, Elastic, Clamped };

  Ref<GameObject> content;
  bool horizontal = true;
  bool vertical = true;
  Movement movement = Movement::Elastic;
  float elasticity = 0.1f;  // seconds to spring back, roughly
  bool inertia = true;
  float deceleration_rate = 0.135f;  // share of the velocity left after one second
  Vec2 velocity{0, 0};               // content units per second
  UiEvent on_begin_drag;
  UiEvent on_drag;
  UiEvent on_end_drag;

  Vec2 content_position() const;
  void set_content_position(Vec2 p);
  Vec2 content_size() const;
  void set_content_size(Vec2 s);
  bool dragging() const { return dragging_; }

  // Called by the pointer routing with world points.
  void begin_drag(Vec2 world);
  void drag(Vec2 world);
  void end_drag(Vec2 world);

  void on_created() override;
  void on_frame() override;

 private:
  Vec2 content_parent_point(Vec2 world) const;
  // How far the content must move to be back within its bounds, along the enabled axes.
  Vec2 overshoot(Vec2 position) const;

  bool dragging_ = false;
  Vec2 drag_start_point_;
  Vec2 drag_start_content_;
  Vec2 previous_position_;
};

template <>
struct EnumNames<ScrollView::Movement> {
  static constexpr std::array<const char*, 3> names{"unrestricted", "elastic", "clamped"};
};

}  // namespace engine
