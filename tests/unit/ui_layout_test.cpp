// The canvas follows the camera and the window's shape; anchored elements keep their place at the
// edges on any aspect ratio.
#include <gtest/gtest.h>

#include <functional>

#include "platform/data/prefab.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_compact.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_system.hpp"

using namespace engine;

namespace {

// Each frame advances the world by a sixtieth of a second. Layout runs inside run_frame, so the
// tests step one frame before they read a position or size.
constexpr double kFrame = 1.0 / 60.0;

// Writes the size straight into the viewport the world's Input holds, then runs one frame. On
// return the layout already fits the new size, so callers can check positions at once.
void set_window(World& world, int w, int h) {
  Viewport& v = Input::of(world).viewport();
  v.width = w;
  v.height = h;
  world.run_frame(kFrame);
}

// The position is the element's centre measured from the parent's centre, y up. The anchor runs
// from {0, 0} at the parent's bottom left to {1, 1} at its top right and names the point whose
// distance the element keeps. Nothing is laid out here: until the next frame the element stands
// exactly where `at` puts it.
GameObject& anchored(GameObject& parent, const char* name, Vec2 at, Vec2 anchor, Vec2 size = {80, 40}) {
  GameObject& o = parent.world().create(name, &parent);
  o.transform().set_local_position({at.x, at.y, 0});
  auto& r = o.add_component<UiRect>();
  r.size = size;
  r.anchor.point = anchor;
  return o;
}

// A camera, a canvas and on it a full-window screen that stretches with it, as the menus have.
GameObject& stretched_screen(World& world) {
  world.create("Main Camera").add_component<Camera>();
  GameObject& canvas = world.create("Canvas");
  canvas.add_component<Canvas>();
  GameObject& screen = anchored(canvas, "pn_Home", {0, 0}, {0.5f, 0.5f}, {1280, 720});
  // With stretch set, the 1280 x 720 given above is only a starting size; layout replaces it with
  // the canvas's own.
  screen.get_component<UiRect>()->stretch = true;
  return screen;
}

TEST(UiLayout, CanvasFollowsCameraWithTenUnitsOfHeight) {
  World world;
  GameObject& cam = world.create("Main Camera");
  cam.transform().set_position({3, 1, -10});
  auto& camera = cam.add_component<Camera>();
  GameObject& canvas = world.create("Canvas");
  auto& c = canvas.add_component<Canvas>();
  world.run_frame(kFrame);
  EXPECT_EQ(canvas.transform().position().xy(), (Vec2{3, 1}));
  // The orthographic size is half the view's height, and the default of 5 shows 10 world units.
  // Spread over 720 canvas units that makes the scale 10 / 720, so the point at y = 360 lies 5
  // units above the camera, at 1 + 5 = 6.
  EXPECT_FLOAT_EQ(canvas.transform().local_scale().x, 10.0f / 720.0f);
  EXPECT_FLOAT_EQ(c.size().x, 1280);
  EXPECT_FLOAT_EQ(c.size().y, 720);
  // The canvas's top edge is the top of the view.
  Vec3 top = canvas.transform().transform_point({0, 360, 0});
  EXPECT_NEAR(top.y, 1 + 5, 1e-5f);

  // Zooming out changes the canvas's scale, not its size in units: 7 gives a view 14 units high,
  // still 720 canvas units.
  camera.orthographic_size = 7;
  cam.transform().set_position({-2, 0, -10});
  world.run_frame(kFrame);
  EXPECT_FLOAT_EQ(canvas.transform().local_scale().y, 14.0f / 720.0f);
  EXPECT_EQ(canvas.transform().position().xy(), (Vec2{-2, 0}));
  // Pixel {0, 0} is the window's top left corner, so with the camera at y = 0 it maps to half the
  // view's height, 7.
  EXPECT_FLOAT_EQ(Input::of(world).viewport().screen_to_world({0, 0}).y, 7)
      << "the pointer uses the same camera";
}

TEST(UiLayout, AnchoredElementsKeepTheirEdgeOnEveryAspectRatio) {
  struct Size {
    const char* what;
    int w, h;
  };
  for (Size s : {Size{"4:3", 960, 720}, Size{"16:9", 1280, 720}, Size{"21:9", 1680, 720},
                 Size{"16:9 small", 640, 360}}) {
    World world;
    world.create("Main Camera").add_component<Camera>();
    GameObject& canvas = world.create("Canvas");
    canvas.add_component<Canvas>();
    // Written for the 1280 x 720 reference: 40 units in from the left, the right, and centred.
    GameObject& left = anchored(canvas, "ammo bar", {-600, -320}, {0, 0});
    GameObject& right = anchored(canvas, "pause", {600, 320}, {1, 1});
    GameObject& middle = anchored(canvas, "title", {0, 300}, {0.5f, 0.5f});
    GameObject& top = anchored(canvas, "header", {100, 330}, {0.5f, 1});
    set_window(world, s.w, s.h);
    // Half the canvas's width in canvas units. 4:3 gives 480, which puts the ammo bar at -440
    // rather than its written -600. The 640 x 360 window gives 640, the same as 1280 x 720,
    // because only the shape counts and not the pixels.
    float half = 720.0f * s.w / s.h / 2;
    EXPECT_NEAR(left.transform().local_position().x, -half + 40, 1e-3f) << s.what;
    EXPECT_NEAR(left.transform().local_position().y, -320, 1e-3f) << s.what;
    EXPECT_NEAR(right.transform().local_position().x, half - 40, 1e-3f) << s.what;
    EXPECT_NEAR(middle.transform().local_position().x, 0, 1e-3f) << s.what;
    // An anchor of 0.5 across holds the distance from the middle, so the written 100 survives any
    // width.
    EXPECT_NEAR(top.transform().local_position().x, 100, 1e-3f) << s.what;
    EXPECT_NEAR(top.transform().local_position().y, 330, 1e-3f) << s.what;

    // The window changes again while running; a tween moved the bar meanwhile.
    left.transform().set_local_position({-half + 100, -320, 0});
    // Layout must add the parent's growth to wherever the element is now, not recompute it from
    // the written position. From 4:3 the bar stands at -480 + 100 = -380; the left edge moves out
    // by 160, giving -540. Starting again from the written place would give -600 and undo the
    // tween.
    set_window(world, 1280, 720);
    EXPECT_NEAR(left.transform().local_position().x, -640 + 100, 1e-3f) << s.what;
  }
}

// A full-window screen stretches with the canvas; what sits in its corners keeps to them.
TEST(UiLayout, AStretchedScreenTakesTheCanvasSizeAndItsCornersFollow) {
  World world;
  GameObject& screen = stretched_screen(world);
  GameObject& coins = anchored(screen, "coins", {-600, 320}, {0, 1});
  GameObject& video = anchored(screen, "video", {600, -320}, {1, 0});
  // One world goes narrower, wider and back to the design width, so an error left by one step
  // would show in the next. Each step gets a single frame, so the screen has to take its new size
  // before its children are placed against it: at 960 the coins belong at -480 + 40 = -440.
  for (int w : {960, 1680, 1280}) {
    SCOPED_TRACE(w);
    set_window(world, w, 720);
    EXPECT_NEAR(screen.get_component<UiRect>()->size.x, w, 1e-3f);
    EXPECT_NEAR(coins.transform().local_position().x, -w / 2.0f + 40, 1e-3f);
    EXPECT_NEAR(video.transform().local_position().x, w / 2.0f - 40, 1e-3f);
    EXPECT_NEAR(video.transform().local_position().y, -320, 1e-3f);
  }
}

TEST(UiLayout, NarrowWindowsKeepTheDesignWidthAndCompactElementsTakeTheirSecondPlace) {
  World world;
  world.create("Main Camera").add_component<Camera>();
  GameObject& canvas = world.create("Canvas");
  auto& c = canvas.add_component<Canvas>();
  GameObject& corner = anchored(canvas, "coins", {560, 320}, {1, 1});
  GameObject& title = anchored(canvas, "title", {0, 318}, {0.5f, 1}, {400, 60});
  auto& compact = title.add_component<UiCompact>();
  // The limit is compared with the parent's width in canvas units, not pixels. The rows with a
  // canvas 720 wide fall below 900 and switch; the 4:3 one, at 960, does not.
  compact.below = 900;
  compact.offset = {0, -170};
  compact.scale = 0.8f;
  struct Size {
    const char* what;
    int w, h;
    Vec2 canvas;  // canvas units the window spans
    bool narrow;  // the title takes its second place
  };
  // The order matters, as all rows share one world: the title goes into its second place, stays
  // there while the canvas changes height, then returns. An offset applied twice, or not taken
  // back, would show in a later row. In each row the window's shorter side spans 720 canvas units.
  for (Size s : {Size{"4:3", 1024, 768, {960, 720}, false}, Size{"9:16", 720, 1280, {720, 1280}, true},
                 Size{"1:1", 600, 600, {720, 720}, true}, Size{"21:9", 1680, 720, {1680, 720}, false},
                 Size{"16:9", 1280, 720, {1280, 720}, false}}) {
    set_window(world, s.w, s.h);
    EXPECT_NEAR(c.size().x, s.canvas.x, 0.01f) << s.what;
    EXPECT_NEAR(c.size().y, s.canvas.y, 0.01f) << s.what;
    // The design's 17.78 units of width always fit; the canvas spans the whole window.
    const Viewport& v = Input::of(world).viewport();
    // 160 / 9 is the width of a 10 unit high view at 16:9. At 4:3 ten units of height would show
    // only 13.33 across, so the view grows taller instead; at 21:9 the width is 23.33 and the
    // height stays 10.
    EXPECT_NEAR(v.visible_size().x, std::max(160.0f / 9, 10.0f * s.w / s.h), 1e-3f) << s.what;
    Vec3 right_edge = canvas.transform().transform_point({c.size().x / 2, 0, 0});
    // Takes the canvas's right edge through world space to pixels, which only lands on the
    // window's edge if canvas and viewport agree on the scale.
    EXPECT_NEAR(v.world_to_screen(right_edge.xy()).x, static_cast<float>(s.w), 0.05f) << s.what;
    // Anchored to the top-right corner: 80 in, 40 down, whatever the shape.
    EXPECT_NEAR(corner.transform().local_position().x, s.canvas.x / 2 - 80, 1e-3f) << s.what;
    EXPECT_NEAR(corner.transform().local_position().y, s.canvas.y / 2 - 40, 1e-3f) << s.what;
    EXPECT_EQ(compact.compact(), s.narrow) << s.what;
    // 318 was written under a top edge at 360, hence 42 down. In the 9:16 window that is 640 - 42
    // = 598, and the second place takes it 170 lower, to 428.
    EXPECT_NEAR(title.transform().local_position().y, s.canvas.y / 2 - 42 - (s.narrow ? 170 : 0), 1e-3f)
        << s.what;
    EXPECT_NEAR(title.transform().local_scale().x, s.narrow ? 0.8f : 1.0f, 1e-5f) << s.what;
  }
}

TEST(UiLayout, AnchorFollowsParentRectangleAndCopiesDoNotShiftTwice) {
  World world;
  world.create("Main Camera").add_component<Camera>();
  GameObject& canvas = world.create("Canvas");
  canvas.add_component<Canvas>();
  GameObject& panel = anchored(canvas, "panel", {0, 0}, {0.5f, 0.5f}, {400, 300});
  GameObject& close = anchored(panel, "close", {180, 130}, {1, 1}, {40, 40});
  set_window(world, 960, 720);
  EXPECT_NEAR(close.transform().local_position().x, 180, 1e-3f) << "the panel kept its size";

  // 100 units of extra width move the right edge by 50, so the button goes from 180 to 230.
  panel.get_component<UiRect>()->size = {500, 300};
  world.run_frame(kFrame);
  EXPECT_NEAR(close.transform().local_position().x, 230, 1e-3f) << "stays 20 in from the grown panel's edge";

  // A copy of a laid-out object starts where the original is, and moves with its own anchor after.
  TemplateData data{"bar", "bar.json", nlohmann::json::parse(R"({"name": "bar", "position": [-600, -320, 0],
      "components": [{"type": "UiRect", "size": [80, 40], "anchor": [0, 0]}]})")};
  // The bar is built while the canvas is 960 wide, yet its position is written for 1280. Its first
  // layout makes up the difference: -600 + 160 = -440.
  GameObject& bar = TreeBuilder(world).build(data, &canvas);
  world.run_frame(kFrame);
  EXPECT_NEAR(bar.transform().local_position().x, -480 + 40, 1e-3f);
  // The copy is taken from an object already laid out, so it starts at -440. Treated as freshly
  // written it would shift by 160 again, to -280.
  GameObject& copy = instantiate(Prefab(bar), &canvas);
  world.run_frame(kFrame);
  EXPECT_NEAR(copy.transform().local_position().x, bar.transform().local_position().x, 1e-3f);
  set_window(world, 1680, 720);
  EXPECT_NEAR(copy.transform().local_position().x, -840 + 40, 1e-3f);
  EXPECT_NEAR(bar.transform().local_position().x, -840 + 40, 1e-3f);
}

}  // namespace

namespace {

// A tutorial lifts a button onto a full-screen overlay keeping its place on screen; the overlay's
// size is not growth the button should follow, on any window. Afterwards it follows the overlay.
TEST(UiLayout, AnElementMovedToAnotherParentStaysWhereItWasOnScreen) {
  for (int w : {1280, 960, 1680}) {
    World world;
    world.create("Main Camera").add_component<Camera>();
    GameObject& canvas = world.create("Canvas");
    canvas.add_component<Canvas>();
    GameObject& button = anchored(canvas, "mission button", {-560, 240}, {0, 1});
    GameObject& overlay = anchored(canvas, "overlay", {0, 0}, {0.5f, 0.5f}, {4000, 4000});
    set_window(world, w, 720);
    const Vec3 before = button.transform().position();
    // Passing true keeps the world position. Counting the step from a 1280 canvas to the 4000 wide
    // overlay as growth would throw the button 1360 units left. Two frames run so that a shift
    // arriving one frame late is caught too.
    button.set_parent(&overlay, true);
    world.run_frame(kFrame);
    world.run_frame(kFrame);
    EXPECT_NEAR(button.transform().position().x, before.x, 1e-4f) << w;
    EXPECT_NEAR(button.transform().position().y, before.y, 1e-4f) << w;
    const float on_overlay = button.transform().local_position().x;
    // 100 wider puts the overlay's left edge 50 further out, and the button, now anchored to it,
    // follows.
    overlay.get_component<UiRect>()->size = {4100, 4000};
    world.run_frame(kFrame);
    EXPECT_NEAR(button.transform().local_position().x, on_overlay - 50, 1e-3f)
        << "follows its new parent's growth from there";
    button.set_parent(&canvas, true);
    world.run_frame(kFrame);
    // The 50 units are canvas units, so the canvas's scale turns them into world units. The shift
    // made on the overlay is kept, since the move back preserves the world position as well.
    EXPECT_NEAR(button.transform().position().x, before.x - 50 * canvas.transform().local_scale().x, 1e-4f)
        << "back on the canvas, still where it was";
  }
}

}  // namespace

namespace {

// Layout follows changes only: a frame where nothing changed moves no rectangle, and each kind of
// change is laid out in the frame that follows it, with the same result a full layout gives.
TEST(UiLayout, ASteadyFrameLaysOutNothingAndAChangeIsLaidOutInItsFrame) {
  World world;
  GameObject& screen = stretched_screen(world);
  GameObject& panel = anchored(screen, "panel", {0, 0}, {0.5f, 0.5f}, {400, 300});
  GameObject& close = anchored(panel, "close", {180, 130}, {1, 1}, {40, 40});
  GameObject& coins = anchored(screen, "coins", {-600, 320}, {0, 1});
  UiSystem& ui = UiSystem::of(world);
  world.run_frame(kFrame);
  // The first frame lays everything out; the count covers the latest frame only, so this second
  // one has to bring it to zero.
  world.run_frame(kFrame);
  ASSERT_EQ(ui.rects_laid_out(), 0) << "nothing changed since the first frame";

  struct Change {
    const char* what;
    std::function<void()> make;
    std::function<void()> check;
  };
  UiRect& panel_rect = *panel.get_component<UiRect>();
  GameObject* added = nullptr;
  UiCompact* compact = nullptr;
  float added_y = 0;
  // The entries run in order and build on each other: the window stays at 1680 until the hidden
  // element's entry narrows it, and `added` and `compact` are filled in by one entry and used by
  // later ones.
  const Change changes[] = {
      {"the window widens: the canvas, the stretched screen and what is anchored to its edges",
       [&] { Input::of(world).viewport().width = 1680; },
       [&] {
         EXPECT_NEAR(screen.get_component<UiRect>()->size.x, 1680, 1e-3f);
         EXPECT_NEAR(coins.transform().local_position().x, -840 + 40, 1e-3f);
       }},
      {"a parent's size",
       [&] {
         panel_rect.size = {500, 300};
       },
       [&] { EXPECT_NEAR(close.transform().local_position().x, 230, 1e-3f); }},
      {"a stretched rectangle's size written over",
       [&] {
         screen.get_component<UiRect>()->size = {10, 10};
       },
       [&] { EXPECT_NEAR(screen.get_component<UiRect>()->size.x, 1680, 1e-3f); }},
      {"another parent", [&] { close.set_parent(&screen, true); },
       [&] { EXPECT_EQ(close.get_component<UiRect>()->anchor.laid_out_in.get(), &screen); }},
      {"a child added",
       [&] {
         added = &anchored(panel, "added", {0, 0}, {0, 0});
       },
       [&] { EXPECT_EQ(added->get_component<UiRect>()->anchor.laid_out_in.get(), &panel); }},
      {"an element shown again after the window narrowed while it was hidden",
       [&] {
         // set_window runs a frame of its own while the coins are hidden, so they miss the change.
         // Once shown they must catch up from the width they were last laid out in: -800 + 200 =
         // -600.
         coins.set_active(false);
         set_window(world, 1280, 720);
         coins.set_active(true);
       },
       [&] { EXPECT_NEAR(coins.transform().local_position().x, -600, 1e-3f); }},
      {"a second place for narrow parents switched on",
       [&] {
         compact = &added->add_component<UiCompact>();
         compact->below = 1400;
         compact->offset = {0, -100};
         compact->scale = 0.5f;
         // Read before the frame that applies the offset, so this is the first place, which the
         // next entry expects to get back exactly.
         added_y = added->transform().local_position().y;
       },
       [&] {
         EXPECT_TRUE(compact->compact());
         EXPECT_NEAR(added->transform().local_position().y, added_y - 100, 1e-3f);
         EXPECT_NEAR(added->transform().local_scale().x, 0.5f, 1e-5f);
       }},
      {"and off again", [&] { compact->set_enabled(false); },
       [&] {
         EXPECT_FALSE(compact->compact());
         EXPECT_NEAR(added->transform().local_position().y, added_y, 1e-3f);
         EXPECT_NEAR(added->transform().local_scale().x, 1.0f, 1e-5f);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.make();
    world.run_frame(kFrame);
    EXPECT_GT(ui.rects_laid_out(), 0);
    c.check();
    world.run_frame(kFrame);
    // If layout's own writes, such as a stretched size, counted as changes, the count would never
    // settle at zero.
    EXPECT_EQ(ui.rects_laid_out(), 0) << "the frame after lays out nothing";
  }
}

}  // namespace
