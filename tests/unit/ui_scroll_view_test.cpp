// Scroll view behaviour headless: axes, edges (elastic, clamped, unrestricted), inertia, callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/ui_rect.hpp"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A 720 x 400 view in the middle of the canvas over content three pages wide, showing page 0.
struct Pages {
  World world;
  ScrollView* scroll = nullptr;
  std::vector<std::string> calls;
  Pages() {
    world.create("Main Camera").add_component<Camera>();
    GameObject& canvas = world.create("Canvas");
    canvas.add_component<Canvas>();
    GameObject& view = world.create("view", &canvas);
    view.add_component<UiRect>().size = {720, 400};
    scroll = &view.add_component<ScrollView>();
    GameObject& content = world.create("content", &view);
    content.add_component<UiRect>().size = {3 * 720, 400};
    content.transform().set_local_position({720, 0, 0});
    scroll->content = Ref<GameObject>(content);
    scroll->on_begin_drag.add(
        [this] { calls.push_back("begin " + std::to_string(scroll->content_position().x)); });
    scroll->on_drag.add([this] { calls.push_back("drag"); });
    scroll->on_end_drag.add([this] { calls.push_back("end"); });
    world.run_frame(kFrame);
  }
  void event(PointerEvent::Kind k, Vec2 at) {
    Input::of(world).queue({k, at});
    world.run_frame(kFrame);
  }
  // Drags by (dx, dy) pixels (canvas units here) in `steps` frames, then lets go.
  void drag(float dx, float dy, int steps = 4, bool release = true) {
    Vec2 at{640, 360};
    event(PointerEvent::Kind::Down, at);
    for (int i = 1; i <= steps; ++i) event(PointerEvent::Kind::Move, at + Vec2{dx, dy} * (float(i) / steps));
    if (release) event(PointerEvent::Kind::Up, at + Vec2{dx, dy});
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.run_frame(kFrame);
  }
  float x() const { return scroll->content_position().x; }
};

TEST(UiScrollView, DragFollowsThePointerAlongEnabledAxesOnly) {
  Pages p;
  p.scroll->vertical = false;
  p.scroll->inertia = false;
  p.drag(-200, 90);
  EXPECT_FLOAT_EQ(p.x(), 720 - 200);
  EXPECT_FLOAT_EQ(p.scroll->content_position().y, 0);
  // The drag begins before its first move is reported, with the content where the press found it.
  ASSERT_GE(p.calls.size(), 3u);
  EXPECT_EQ(p.calls.front(), "begin 720.000000");
  EXPECT_EQ(p.calls[1], "drag");
  EXPECT_EQ(p.calls.back(), "end");
  EXPECT_EQ(std::count(p.calls.begin(), p.calls.end(), "drag"), 4);
}

TEST(UiScrollView, EdgesByMovementKind) {
  struct Case {
    ScrollView::Movement movement;
    float while_dragging_min, while_dragging_max;  // content x, dragged 300 past its first page
    float settled;                                 // a second later
  };
  const Case cases[] = {
      {ScrollView::Movement::Unrestricted, 1020, 1020, 1020},
      {ScrollView::Movement::Clamped, 720, 720, 720},
      {ScrollView::Movement::Elastic, 721, 1019, 720},
  };
  for (const Case& c : cases) {
    Pages p;
    p.scroll->movement = c.movement;
    p.scroll->inertia = false;
    p.drag(300, 0, 4, false);
    EXPECT_GE(p.x(), c.while_dragging_min) << static_cast<int>(c.movement);
    EXPECT_LE(p.x(), c.while_dragging_max) << static_cast<int>(c.movement);
    p.event(PointerEvent::Kind::Up, {940, 360});
    p.frames(60);
    EXPECT_NEAR(p.x(), c.settled, 1e-3f) << static_cast<int>(c.movement);
  }
}

TEST(UiScrollView, InertiaGlidesAndDecelerates) {
  Pages p;
  p.drag(-240, 0, 4);  // 60 units a frame
  float v0 = p.scroll->velocity.x;
  EXPECT_LT(v0, -1000);
  float released = p.x();
  p.frames(60);
  // After one second of gliding the velocity has fallen to the deceleration rate's share.
  EXPECT_NEAR(p.scroll->velocity.x / v0, p.scroll->deceleration_rate, 0.02);
  EXPECT_LT(p.x(), released - 100);
  p.frames(600);
  EXPECT_EQ(p.scroll->velocity.x, 0) << "a slow glide stops";

  Pages q;
  q.scroll->inertia = false;
  q.drag(-240, 0, 4);
  float stopped = q.x();
  q.frames(30);
  EXPECT_FLOAT_EQ(q.x(), stopped);
}

TEST(UiScrollView, ContentSizeAndPositionAreTheContentsRectangle) {
  Pages p;
  p.scroll->set_content_size({2160, 0});
  p.scroll->set_content_position({1080, 0});
  EXPECT_EQ(p.scroll->content_size(), (Vec2{2160, 0}));
  EXPECT_EQ(p.scroll->content.get()->get_component<UiRect>()->size, (Vec2{2160, 0}));
  EXPECT_EQ(p.scroll->content.get()->transform().local_position().xy(), (Vec2{1080, 0}));
}

}  // namespace
