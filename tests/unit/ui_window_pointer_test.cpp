// The window's own events, injected as SDL events: clicks on buttons, drags of a scroll view, keys.
#include <gtest/gtest.h>

#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/screen_point.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/ui_rect.hpp"
#include "render_test_support.hpp"

using namespace engine;

namespace {

// Pushes hand-made SDL mouse, key and quit events onto SDL's queue and checks what reaches button
// handlers, scroll view callbacks and the input state. A test pushes events, then calls frame(),
// which polls them into the world, steps it by kFrame and renders. Expected positions rest on a
// 1280 x 720 window whose centre, (640, 360), is the canvas origin, one unit to a pixel.
constexpr double kFrame = 1.0 / 60.0;

struct Counts {
  int down = 0, up = 0, click = 0;
};

// `at` is relative to the parent, so a panel moves along with the one it was created under.
GameObject& panel(GameObject& parent, const char* name, Vec2 at, Vec2 size) {
  GameObject& o = parent.world().create(name, &parent);
  o.transform().set_local_position({at.x, at.y, 0});
  o.add_component<UiRect>().size = size;
  return o;
}

// The handlers hold `c` by reference, so it must outlive every frame that can fire them.
Button& counted_button(GameObject& o, Counts& c) {
  auto& b = o.add_component<Button>();
  b.on_pointer_down.add([&c] { ++c.down; });
  b.on_pointer_up.add([&c] { ++c.up; });
  b.on_click.add([&c] { ++c.click; });
  return b;
}

// The tests' own mouse, told apart from the real pointer of the shared test display.
constexpr Uint32 kInjectedMouse = 0x5A17;

// Other tests' windows open and close on the same X display at the same time, and the real pointer
// crossing this window sends motion of its own that would mix into an injected drag. While this guard
// lives only the injected mouse reaches the window; keys and window events pass as they are.
struct InjectedMouseOnly {
  static int filter(void*, SDL_Event* e) {
    switch (e->type) {
      case SDL_MOUSEMOTION:
        return e->motion.which == kInjectedMouse;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        return e->button.which == kInjectedMouse;
      case SDL_MOUSEWHEEL:
        return e->wheel.which == kInjectedMouse;
      default:
        return 1;
    }
  }
  InjectedMouseOnly() {
    SDL_SetEventFilter(&filter, nullptr);
    SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
  }
  ~InjectedMouseOnly() { SDL_SetEventFilter(nullptr, nullptr); }
};

void push_mouse(Display& d, Uint32 type, Vec2 at) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = kInjectedMouse;
    e.motion.windowID = SDL_GetWindowID(d.window());
    e.motion.x = static_cast<int>(at.x);
    e.motion.y = static_cast<int>(at.y);
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.which = kInjectedMouse;
    e.button.windowID = SDL_GetWindowID(d.window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
  }
  SDL_PushEvent(&e);
}

void push_key(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

// Polling comes before run_frame, so events pushed beforehand count in this same frame. The result
// turns false once a quit event is polled.
bool frame(Display& d, World& w) {
  bool open = d.poll_events(w);
  w.run_frame(kFrame);
  d.render(w);
  return open;
}

TEST(UiWindowPointer, MouseClickAtButtonsScreenPointReachesItsHandlers) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
  InjectedMouseOnly only_injected;
  struct Case {
    const char* what;
    bool interactable;
    bool covered;         // a panel image drawn over the button
    Vec2 release_offset;  // from the press, in pixels
    Counts expected;
  };
  const Case cases[] = {
      {"click", true, false, {0, 0}, {1, 1, 1}},
      {"not interactable: feedback, no click", false, false, {0, 0}, {1, 1, 0}},
      {"under a panel: nothing", true, true, {0, 0}, {0, 0, 0}},
      {"released off the button: no click", true, false, {300, 0}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    World world;
    world.create("Main Camera").add_component<Camera>();
    GameObject& canvas = world.create("Canvas");
    canvas.add_component<Canvas>();
    Counts got;
    GameObject& bo = panel(canvas, "button", {200, -100}, {160, 80});
    bo.add_component<Image>();
    counted_button(bo, got).interactable = c.interactable;
    if (c.covered) panel(canvas, "cover", {0, 0}, {1280, 720}).add_component<Image>().color = {0, 0, 0, 0.5f};
    frame(*display, world);

    auto at = screen_point_of(bo);
    ASSERT_TRUE(at);
    EXPECT_FLOAT_EQ(at->x, 640 + 200);
    EXPECT_FLOAT_EQ(at->y, 360 + 100);
    push_mouse(*display, SDL_MOUSEBUTTONDOWN, *at);
    push_mouse(*display, SDL_MOUSEBUTTONUP, *at + c.release_offset);
    frame(*display, world);
    EXPECT_EQ(got.down, c.expected.down) << c.what;
    EXPECT_EQ(got.up, c.expected.up) << c.what;
    EXPECT_EQ(got.click, c.expected.click) << c.what;
    // The level's own reading saw the press and the release all the same.
    EXPECT_TRUE(Input::of(world).pressed() && Input::of(world).released()) << c.what;
  }
}

TEST(UiWindowPointer, DragMovesScrollViewWithCallbacksAndInertia) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
  InjectedMouseOnly only_injected;
  World world;
  world.create("Main Camera").add_component<Camera>();
  GameObject& canvas = world.create("Canvas");
  canvas.add_component<Canvas>();
  GameObject& view = panel(canvas, "pages", {0, 0}, {720, 500});
  auto& scroll = view.add_component<ScrollView>();
  scroll.vertical = false;
  GameObject& content = panel(view, "content", {720, 0}, {3 * 720, 500});
  scroll.content = Ref<GameObject>(content);
  Counts button;
  GameObject& level_button = panel(content, "level 1", {-720, 0}, {120, 120});
  level_button.add_component<Image>();
  counted_button(level_button, button);
  int begins = 0, drags = 0, ends = 0;
  scroll.on_begin_drag.add([&] { ++begins; });
  scroll.on_drag.add([&] { ++drags; });
  scroll.on_end_drag.add([&] { ++ends; });
  frame(*display, world);

  // Press on the level button, then drag 150 pixels to the left over three frames.
  Vec2 start{640, 360}, at = start;
  push_mouse(*display, SDL_MOUSEBUTTONDOWN, start);
  frame(*display, world);
  for (int i = 0; i < 3; ++i) {
    at.x -= 50;
    push_mouse(*display, SDL_MOUSEMOTION, at);
    frame(*display, world);
  }
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(drags, 3);
  EXPECT_EQ(ends, 0);
  // One canvas unit per pixel on a 720 pixel high window.
  EXPECT_NEAR(scroll.content_position().x, 720 - 150, 1e-3f);
  EXPECT_NEAR(scroll.content_position().y, 0, 1e-3f);
  push_mouse(*display, SDL_MOUSEBUTTONUP, at);
  frame(*display, world);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(button.down, 1);
  EXPECT_EQ(button.up, 1);
  EXPECT_EQ(button.click, 0) << "a press that became a drag is no click";

  // It glides on to the left and slows down.
  float released_at = scroll.content_position().x;
  EXPECT_LT(scroll.velocity.x, 0);
  for (int i = 0; i < 10; ++i) frame(*display, world);
  EXPECT_LT(scroll.content_position().x, released_at);
  float speed = std::fabs(scroll.velocity.x);
  for (int i = 0; i < 30; ++i) frame(*display, world);
  EXPECT_LT(std::fabs(scroll.velocity.x), speed);
}

TEST(UiWindowPointer, KeysAndClosing) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
  World world;
  push_key(SDLK_ESCAPE);
  EXPECT_TRUE(frame(*display, world));
  EXPECT_TRUE(Input::of(world).key("back"));
  push_key(SDLK_AC_BACK);
  frame(*display, world);
  EXPECT_EQ(Input::of(world).keys(), std::vector<std::string>{"back"});
  frame(*display, world);
  EXPECT_FALSE(Input::of(world).key("back")) << "a key lasts one frame";

  bool was = display->fullscreen();
  push_key(SDLK_F11);
  frame(*display, world);
  EXPECT_NE(display->fullscreen(), was);
  push_key(SDLK_F11);
  frame(*display, world);
  EXPECT_EQ(display->fullscreen(), was);
  // Back at the size it had, in points and in pixels, with a window manager or (as here) without one.
  int w = 0, h = 0;
  SDL_GetWindowSize(display->window(), &w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  EXPECT_EQ(display->pixel_width(), 1280);
  EXPECT_EQ(display->pixel_height(), 720);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(display->poll_events(world));
}

}  // namespace
