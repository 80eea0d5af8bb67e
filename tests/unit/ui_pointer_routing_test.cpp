// Pointer routing without a window, through Input as the script player feeds it: which button a
// press reaches, clicks at an object's screen point, and the drag threshold.
#include <gtest/gtest.h>

#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/screen_point.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/ui_rect.hpp"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The world is declared before the reference into it because members are initialised in
// declaration order and canvas is created from world. The viewport keeps its default 1280 x 720,
// where one canvas unit is one pixel and the canvas centre is at pixel {640, 360}.
struct Scene {
  World world;
  GameObject& canvas;
  Scene() : canvas(world.create("Canvas")) {
    world.create("Main Camera").add_component<Camera>();
    canvas.add_component<Canvas>();
  }
  // The position is relative to the parent; a null parent means the canvas. Later calls under the
  // same parent make later siblings, which are drawn on top.
  GameObject& rect(const char* name, Vec2 at, Vec2 size, GameObject* parent = nullptr) {
    GameObject& o = world.create(name, parent ? parent : &canvas);
    o.transform().set_local_position({at.x, at.y, 0});
    o.add_component<UiRect>().size = size;
    return o;
  }
  // The handler holds a reference to clicks and the bare name pointer, so both must stay alive
  // while frames are run.
  Button& button(const char* name, Vec2 at, std::vector<std::string>& clicks, GameObject* parent = nullptr) {
    GameObject& o = rect(name, at, {200, 100}, parent);
    o.add_component<Image>();
    auto& b = o.add_component<Button>();
    b.on_click.add([&clicks, name] { clicks.push_back(name); });
    return b;
  }
  // One event per frame, so a test can look at the state between press and release.
  void pointer(PointerEvent::Kind kind, Vec2 screen) {
    Input::of(world).queue({kind, screen});
    world.run_frame(kFrame);
  }
  // What the script player does for `click`: down in one frame, up in the next.
  void click(Vec2 screen) {
    pointer(PointerEvent::Kind::Down, screen);
    pointer(PointerEvent::Kind::Up, screen);
  }
};

TEST(UiPointerRouting, PressGoesToTopmostTargetInReverseDrawOrder) {
  struct Case {
    const char* what;
    std::function<void(Scene&, Button& a, Button& b)> arrange;
    const char* expected;  // the button clicked, or null for none
  };
  const Case cases[] = {
      {"later sibling is drawn on top", [](Scene&, Button&, Button&) {}, "b"},
      {"higher sorting order wins over hierarchy",
       [](Scene&, Button& a, Button&) {
         // Lifts a above b although b is the later sibling.
         a.game_object().get_component<Image>()->sorting_order = kUiSortingOrder + 1;
       },
       "a"},
      {"a hidden button is not hit", [](Scene&, Button&, Button& b) { b.game_object().set_active(false); },
       "a"},
      {"a button squashed by scale 0 is not hit",
       [](Scene&, Button&, Button& b) {
         b.transform().set_local_scale({0, 0, 1});
       },
       "a"},
      {"an icon on the button passes the press to it",
       [](Scene& s, Button& a, Button&) {
         // The icon is the topmost thing under the press, but it has no Button of its own, so the
         // press climbs to its parent a instead of falling through to b.
         GameObject& icon = s.rect("icon", {0, 0}, {50, 50}, &a.game_object());
         icon.add_component<Image>().sorting_order = kUiSortingOrder + 5;
       },
       "a"},
      {"a panel image over both shields them",
       [](Scene& s, Button&, Button&) {
         // The panel is a sibling of the buttons, not their child. The press stops at it and finds
         // no button further up, so nothing is clicked.
         s.rect("panel", {0, 0}, {1280, 720}).add_component<Image>();
       },
       nullptr},
      {"an image that is no raycast target lets the press through",
       [](Scene& s, Button&, Button&) {
         // Same place and size as the shielding panel; only raycast_target differs, and the press
         // reaches b again.
         s.rect("shine", {0, 0}, {1280, 720}).add_component<Image>().raycast_target = false;
       },
       "b"},
      {"a label lets the press through",
       [](Scene& s, Button&, Button&) {
         s.rect("caption", {0, 0}, {1280, 720}).add_component<Label>().text = std::string(3, 'x');
       },
       "b"},
  };
  for (const Case& c : cases) {
    Scene s;
    std::vector<std::string> clicks;
    Button& a = s.button("a", {0, 0}, clicks);
    Button& b = s.button("b", {50, 0}, clicks);
    c.arrange(s, a, b);
    // On the canvas a spans x from -100 to 100 and b from -50 to 150. The press at x 20 is inside
    // both, and inside the 50 wide icon as well, so order decides and not position.
    s.click({640 + 20, 360});
    EXPECT_EQ(clicks, c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{})
        << c.what;
  }
}

TEST(UiPointerRouting, ClickAtScreenPointOfObject) {
  Scene s;
  std::vector<std::string> clicks;
  Button& b = s.button("play", {-300, 200}, clicks);
  // The point is the rectangle's centre, wherever the pivot puts the object's origin.
  b.game_object().get_component<UiRect>()->pivot = {0, 0};
  // Asked before any frame has run, so the answer must not depend on an earlier layout pass.
  auto at = screen_point_of(b.game_object());
  ASSERT_TRUE(at);
  // With the pivot in the lower left corner the centre is 100 right of and 50 above the origin.
  // That gives x = 440 and, with screen y running down, y = 110.
  EXPECT_FLOAT_EQ(at->x, 640 - 300 + 100);
  EXPECT_FLOAT_EQ(at->y, 360 - 200 - 50);

  s.pointer(PointerEvent::Kind::Down, *at);
  EXPECT_TRUE(clicks.empty()) << "a click needs the release";
  EXPECT_TRUE(Input::of(s.world).pressed());
  s.pointer(PointerEvent::Kind::Up, *at);
  EXPECT_EQ(clicks, std::vector<std::string>{"play"});
  EXPECT_TRUE(Input::of(s.world).released()) << "the game still sees the release";

  // Not on screen: hidden, squashed, or outside the window.
  GameObject& far = s.rect("far", {2000, 0}, {10, 10});
  EXPECT_FALSE(screen_point_of(far));
  b.transform().set_local_scale({0, 0, 1});
  EXPECT_FALSE(screen_point_of(b.game_object()));
  // Scale is restored first, so the last check fails the object for being inactive and for nothing
  // else.
  b.transform().set_local_scale({1, 1, 1});
  b.game_object().set_active(false);
  EXPECT_FALSE(screen_point_of(b.game_object()));

  // An object without a rectangle: its position through the camera.
  GameObject& zombie = s.world.create("zombie");
  zombie.transform().set_position({2, -1, 0});
  auto z = screen_point_of(zombie);
  ASSERT_TRUE(z);
  // 720 pixels over 10 world units make 72 pixels per unit: x = 640 + 144, and y = 360 + 72
  // because -1 is below the middle.
  EXPECT_FLOAT_EQ(z->x, 640 + 2 * 72);
  EXPECT_FLOAT_EQ(z->y, 360 + 72);
}

TEST(UiPointerRouting, PressInScrollViewClicksUntilItTravelsTheDragThreshold) {
  struct Case {
    float travel;  // pixels on the 720 pixel high view
    bool clicks, drags;
  };
  // Travel on either side of the threshold: 6 pixels remain a click, 14 turn into a drag. The
  // button is 200 wide and pressed at its centre, so the click at 14 is lost to the drag and not
  // because the pointer left the button.
  for (Case c : {Case{6, true, false}, Case{14, false, true}}) {
    Scene s;
    GameObject& view = s.rect("view", {0, 0}, {720, 400});
    auto& scroll = view.add_component<ScrollView>();
    // Wider than the 720 wide view, so there is something to scroll.
    GameObject& content = s.rect("content", {0, 0}, {2000, 400}, &view);
    scroll.content = Ref<GameObject>(content);
    std::vector<std::string> clicks;
    int pressed = 0, released = 0;
    Button& b = s.button("level", {0, 0}, clicks, &content);
    b.on_pointer_down.add([&] { ++pressed; });
    b.on_pointer_up.add([&] { ++released; });
    int begins = 0;
    scroll.on_begin_drag.add([&] { ++begins; });

    s.pointer(PointerEvent::Kind::Down, {640, 360});
    s.pointer(PointerEvent::Kind::Move, {640 - c.travel, 360});
    s.pointer(PointerEvent::Kind::Up, {640 - c.travel, 360});
    EXPECT_EQ(clicks.size(), c.clicks ? 1u : 0u) << c.travel;
    EXPECT_EQ(begins, c.drags ? 1 : 0) << c.travel;
    EXPECT_EQ(pressed, 1);
    // A drag takes away only the click. Code that shows a held state from on_pointer_down can
    // count on on_pointer_up to end it.
    EXPECT_EQ(released, 1) << "the pressed button hears the release either way";
  }
}

TEST(UiPointerRouting, PressAndReleaseInOneFrameStillClick) {
  Scene s;
  std::vector<std::string> clicks;
  s.button("quick", {0, 0}, clicks);
  // Both events wait in the queue for the same frame and must be handled one after the other.
  // Looking only at the pointer's final state would show it up and lose the click.
  Input::of(s.world).queue({PointerEvent::Kind::Down, {640, 360}});
  Input::of(s.world).queue({PointerEvent::Kind::Up, {640, 360}});
  s.world.run_frame(kFrame);
  EXPECT_EQ(clicks.size(), 1u);
}

}  // namespace
