// The window and the renderer, on a real display (Xvfb when there is none): what a rendered scene
// looks like in the saved PNG, draw order, fills, missing art, resizing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/sprite_file.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/ui_rect.hpp"
#include "render_test_support.hpp"
#include "support/run_binary.hpp"
#include "window_pixels.hpp"

using namespace engine;
using render_test::art;
using render_test::near;
using render_test::Picture;
using render_test::str;

namespace {

constexpr double kFrame = 1.0 / 60.0;
const SDL_Color kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kYellow{255, 255, 0, 255}, kMagenta{255, 0, 255, 255};

// The black background is what the tests probe for wherever nothing should be drawn.
Camera& add_camera(World& world) {
  Camera& cam = world.create("Main Camera").add_component<Camera>();
  cam.background = Color::black();
  return cam;
}

// The file name doubles as the object's name. The position is set after the parent is given and
// through set_position, not set_local_position, so at is meant in world units for children too.
SpriteRenderer& add_sprite(World& world, const char* file, Vec2 at, Vec2 size, int order = 0,
                           GameObject* parent = nullptr) {
  GameObject& o = world.create(file, parent);
  o.transform().set_position({at.x, at.y, 0});
  auto& r = o.add_component<SpriteRenderer>();
  r.sprite = Sprite(art(file));
  r.size = size;
  r.sorting_order = order;
  return r;
}

// A canvas child with a rectangle, placed in canvas units.
GameObject& ui_child(GameObject& canvas, const char* name, Vec2 at, Vec2 size) {
  GameObject& o = canvas.world().create(name, &canvas);
  o.transform().set_local_position({at.x, at.y, 0});
  o.add_component<UiRect>().size = size;
  return o;
}

// World point -> pixel of the 1280 x 720 window: 72 pixels per unit, origin in the middle.
int px(float x) {
  // For example, x = -4 gives 640 - 288 = 352.
  return static_cast<int>(std::lround(640 + 72 * x));
}
// Pixel rows count downwards while world y points up, hence the minus: y = 2 gives 360 - 144 =
// 216.
int py(float y) {
  return static_cast<int>(std::lround(360 - 72 * y));
}

// Runs a frame, renders it and reads back the saved PNG.
Picture frame_of(Display& display, World& world) {
  // The returned Picture is built before this local folder object is destroyed, so the file is
  // still there when it is read.
  render_test::Scratch scratch;
  auto file = scratch.file("frame.png");
  // Events come first, so that a changed window size is known before the frame runs and is drawn.
  display.poll_events(world);
  world.run_frame(kFrame);
  display.render(world);
  EXPECT_TRUE(display.save_png(file.string()));
  return Picture(file);
}

TEST(RenderDisplay, TestSceneRendersToPngWithKnownColours) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
  World world;
  add_camera(world);
  add_sprite(world, "red.svg", {-4, 2}, {2, 2});
  auto& line = world.create("line").add_component<LineRenderer>();
  line.positions = {{-2, -3, 0}, {2, -3, 0}};
  line.set_widths(0.5f);
  line.set_colors({0, 1, 0, 1});

  GameObject& canvas = world.create("Canvas");
  canvas.add_component<Canvas>();
  // The bar is 200 wide around x = 300, so it covers 200 to 400 from the middle of the canvas. A
  // horizontal fill of one half colours 200 to 300, which is why the probes sit at 250 and 350.
  auto& bar = ui_child(canvas, "bar", {300, 0}, {200, 100}).add_component<Image>();
  bar.color = {0, 0, 1, 1};
  bar.fill_method = Image::Fill::Horizontal;
  bar.fill_amount = 0.5f;
  // A full block, so that the middle of the glyph is surely ink; its outline surrounds it.
  auto& label = ui_child(canvas, "label", {-300, -200}, {300, 200}).add_component<Label>();
  label.text = "\u2588";
  label.font_size = 100;
  label.outline = 6;
  label.outline_color = {1, 1, 0, 1};

  Picture pic = frame_of(*display, world);
  ASSERT_TRUE(pic.ok());
  ASSERT_EQ(pic.width(), 1280);
  ASSERT_EQ(pic.height(), 720);
  // The probes keep clear of edges, where antialiasing blends colours. The line, 0.5 units wide,
  // reaches 18 pixels to either side of its centre, so 15 pixels off is still green and 24 is
  // background; the sprite starts at x = -5, so -5.2 is just outside.
  struct Probe {
    const char* what;
    int x, y;
    SDL_Color expected;
  };
  // The canvas maps 720 units onto 720 pixels here, centred on the camera.
  const Probe probes[] = {
      {"sprite centre", px(-4), py(2), kRed},
      {"left of the sprite", px(-5.2f), py(2), kBlack},
      {"line middle", px(0), py(-3), kGreen},
      {"line edge, inside its 0.5 width", px(1.5f), py(-3) + 15, kGreen},
      {"beside the line", px(0), py(-3) + 24, kBlack},
      {"filled half of the image", 640 + 250, 360, kBlue},
      {"empty half of the image", 640 + 350, 360, kBlack},
      {"label glyph centre", 640 - 300, 360 + 200, kWhite},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(near(pic.at(p.x, p.y), p.expected))
        << p.what << " at (" << p.x << ", " << p.y << ") is " << str(pic.at(p.x, p.y));

  // Right of the glyph's middle: white ink, then the 6 pixel outline, then the background.
  int x = 640 - 300, y = 360 + 200;
  while (x < 1280 && near(pic.at(x, y), kWhite)) ++x;
  int outline = 0;
  // Walks right until the pixel is nearly black and counts only those close to yellow. Blended
  // pixels at the outline's two edges may fall out of the count, so 4 of the 6 are enough.
  for (; x < 1280 && !near(pic.at(x, y), kBlack, 60); ++x) outline += near(pic.at(x, y), kYellow, 30);
  EXPECT_GE(outline, 4) << "outline before x " << x;
  // The label is 300 wide around pixel 340, so its right edge is at 490.
  EXPECT_LT(x, 640 - 300 + 150) << "the glyph ends inside its rectangle";
}

TEST(RenderDisplay, DrawOrderBySortingOrderThenHierarchy) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
  // The creation order sets the sibling order, so red_first decides which square comes later in
  // the hierarchy when the sorting orders are equal. It plays no part when blue is red's child.
  struct Case {
    const char* what;
    int red_order, blue_order;
    bool blue_child_of_red;
    bool red_first;  // red created before blue among siblings
    SDL_Color expected;
  };
  const Case cases[] = {
      {"higher order wins", 1, 0, false, true, kRed},
      {"higher order wins though earlier", 0, 1, false, false, kBlue},
      {"tie: later sibling on top", 0, 0, false, true, kBlue},
      {"tie: later sibling on top (other way)", 0, 0, false, false, kRed},
      {"tie: child over parent", 0, 0, true, true, kBlue},
      {"order beats hierarchy for a child", 1, 0, true, true, kRed},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps the sprites of the previous one out of the picture.
    World world;
    add_camera(world);
    if (c.blue_child_of_red) {
      auto& red = add_sprite(world, "red.svg", {0, 0}, {2, 2}, c.red_order);
      add_sprite(world, "blue.svg", {0.5f, 0}, {2, 2}, c.blue_order, &red.game_object());
    } else if (c.red_first) {
      add_sprite(world, "red.svg", {0, 0}, {2, 2}, c.red_order);
      add_sprite(world, "blue.svg", {0.5f, 0}, {2, 2}, c.blue_order);
    } else {
      add_sprite(world, "blue.svg", {0.5f, 0}, {2, 2}, c.blue_order);
      add_sprite(world, "red.svg", {0, 0}, {2, 2}, c.red_order);
    }
    Picture pic = frame_of(*display, world);
    ASSERT_TRUE(pic.ok());
    // Red covers x from -1 to 1 and blue from -0.5 to 1.5, so x = 0.25 lies under both and shows
    // whichever was drawn last.
    EXPECT_TRUE(near(pic.at(px(0.25f), py(0)), c.expected))
        << c.what << ": " << str(pic.at(px(0.25f), py(0)));
  }
}

TEST(RenderDisplay, FlipsMirrorAboutThePivot) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
  // The expected colours are read one unit to the left and right of the pivot. The image's halves
  // are red and blue side by side, so flipping in y must leave both where they are.
  struct Case {
    bool flip_x, flip_y;
    SDL_Color left, right;
  };
  for (Case c :
       {Case{false, false, kRed, kBlue}, Case{true, false, kBlue, kRed}, Case{false, true, kRed, kBlue}}) {
    World world;
    add_camera(world);
    auto& s = add_sprite(world, "halves.svg", {0, 0}, {4, 2});
    s.flip_x = c.flip_x;
    s.flip_y = c.flip_y;
    Picture pic = frame_of(*display, world);
    ASSERT_TRUE(pic.ok());
    SDL_Color left = pic.at(px(-1), py(0));
    EXPECT_TRUE(near(left, c.left)) << "flip " << c.flip_x << c.flip_y << ": " << str(left);
    EXPECT_TRUE(near(pic.at(px(1), py(0)), c.right));
  }
}

TEST(RenderDisplay, RadialAndVerticalFills) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
  // As the cases show, a radial origin of 0 starts at the bottom and 2 at the top, while for
  // straight fills 0 and 1 are opposite edges. Clockwise from the bottom runs through bottom-left,
  // top-left and top-right, so three quarters leave only bottom-right empty.
  struct Case {
    const char* what;
    Image::Fill method;
    float amount;
    int origin;
    bool clockwise;
    // Filled or not, at the quadrants top-left, top-right, bottom-right, bottom-left.
    bool tl, tr, br, bl;
  };
  const Case cases[] = {
      {"quarter from the top, clockwise", Image::Fill::Radial, 0.25f, 2, true, false, true, false, false},
      {"quarter from the top, anticlockwise", Image::Fill::Radial, 0.25f, 2, false, true, false, false,
       false},
      {"three quarters from the bottom", Image::Fill::Radial, 0.75f, 0, true, true, true, false, true},
      {"radial full", Image::Fill::Radial, 1, 0, true, true, true, true, true},
      {"radial empty", Image::Fill::Radial, 0, 0, true, false, false, false, false},
      {"bottom half", Image::Fill::Vertical, 0.5f, 0, true, false, false, true, true},
      {"top half", Image::Fill::Vertical, 0.5f, 1, true, true, true, false, false},
      {"right half", Image::Fill::Horizontal, 0.5f, 1, true, false, true, true, false},
  };
  for (const Case& c : cases) {
    World world;
    add_camera(world);
    GameObject& canvas = world.create("Canvas");
    canvas.add_component<Canvas>();
    auto& img = ui_child(canvas, "gauge", {0, 0}, {200, 200}).add_component<Image>();
    img.sprite = Sprite(art("green.svg"));
    img.fill_method = c.method;
    img.fill_amount = c.amount;
    img.fill_origin = c.origin;
    img.fill_clockwise = c.clockwise;
    Picture pic = frame_of(*display, world);
    ASSERT_TRUE(pic.ok());
    // The image is 200 canvas units across, which is 200 pixels in this window, so 50 pixels from
    // its centre is the middle of each quadrant, away from the fill's edges.
    const int d = 50;
    const std::pair<int, int> at[4] = {
        {640 - d, 360 - d}, {640 + d, 360 - d}, {640 + d, 360 + d}, {640 - d, 360 + d}};
    const bool want[4] = {c.tl, c.tr, c.br, c.bl};
    for (int q = 0; q < 4; ++q) {
      SDL_Color got = pic.at(at[q].first, at[q].second);
      EXPECT_TRUE(near(got, want[q] ? kGreen : kBlack)) << c.what << ", quadrant " << q << ": " << str(got);
    }
  }
}

TEST(RenderDisplay, MissingOrBrokenSpriteShowsPlaceholderAndLogsOnce) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
  for (const char* file : {"no_such_file.svg", "broken.svg"}) {
    // Drops the sprite files known from earlier tests or the previous pass, so that this pass has
    // to load and report the file itself.
    SpriteFile::forget_all();
    World world;
    add_camera(world);
    add_sprite(world, file, {0, 0}, {2, 2});
    add_sprite(world, file, {3, 0}, {1, 1});
    Picture pic = frame_of(*display, world);
    // Two sprites use the same file and a second frame is drawn, so a message per sprite or per
    // frame would raise the count above one.
    frame_of(*display, world);
    ASSERT_TRUE(pic.ok());
    // Four squares of one unit on a 2 x 2 sprite: magenta top-left, black beside it.
    EXPECT_TRUE(near(pic.at(px(-0.5f), py(0.5f)), kMagenta))
        << file << ": " << str(pic.at(px(-0.5f), py(0.5f)));
    EXPECT_TRUE(near(pic.at(px(0.5f), py(0.5f)), kBlack)) << file << ": " << str(pic.at(px(0.5f), py(0.5f)));
    EXPECT_TRUE(near(pic.at(px(0.5f), py(-0.5f)), kMagenta)) << file;
    int lines = 0;
    for (auto& l : world.log().lines()) lines += l.find("Missing sprite") != std::string::npos;
    EXPECT_EQ(lines, 1) << file;
  }
}

TEST(RenderDisplay, SteadyFramesRasteriseNothing) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
  World world;
  add_camera(world);
  for (int i = 0; i < 20; ++i) add_sprite(world, i % 2 ? "red.svg" : "blue.svg", {i * 0.3f - 3, 0}, {1, 1});
  GameObject& canvas = world.create("Canvas");
  canvas.add_component<Canvas>();
  auto& label = ui_child(canvas, "coins", {0, 200}, {300, 80}).add_component<Label>();
  label.text = "500";
  label.outline = 2;
  // The first frame does all the loading; the counts taken after it are the baseline for the
  // frames that follow.
  frame_of(*display, world);
  int sprite_loads = display->scene().textures().loads();
  int text_loads = display->scene().text().loads();
  // Twenty sprites share two files, so images are counted per file and not per sprite.
  EXPECT_EQ(sprite_loads, 2);
  EXPECT_EQ(text_loads, 1);
  for (int i = 0; i < 5; ++i) {
    world.run_frame(kFrame);
    // Assigning equal text must not count as a change, or the label would be rasterised again on
    // each frame.
    label.text = "500";  // the game writes the balance every frame
    display->render(world);
  }
  EXPECT_EQ(display->scene().textures().loads(), sprite_loads);
  EXPECT_EQ(display->scene().text().loads(), text_loads);
  // Both sprites and the label's text share the atlas: the frame is one draw call.
  EXPECT_EQ(display->scene().frame().draw_calls(), 1u);
}

// A menu at rest is not painted again frame after frame; anything that changes the picture is shown
// in its own frame, and the frame after it, at rest again, is not.
TEST(RenderDisplay, APictureAlreadyShownIsNotPaintedAgainAndEveryChangeIsShown) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
  World world;
  Camera& cam = add_camera(world);
  SpriteRenderer& sprite = add_sprite(world, "red.svg", {-2, 0}, {1, 1});
  add_sprite(world, "green.svg", {2, 0}, {1, 1});
  GameObject& canvas = world.create("Canvas");
  canvas.add_component<Canvas>();
  auto& label = ui_child(canvas, "coins", {0, 200}, {300, 80}).add_component<Label>();
  label.text = "500";
  world.system<PhysicsWorld>();
  auto frame = [&] {
    display->poll_events(world);
    world.run_frame(kFrame);
    display->render(world);
  };
  // The window's own events (mapped, exposed) come in the first frames.
  for (int i = 0; i < 10; ++i) frame();
  long long shown = display->frames_shown();
  frame();
  frame();
  ASSERT_EQ(display->frames_shown(), shown) << "nothing changed";

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"a sprite moved", [&] { sprite.transform().set_position({-1, 0, 0}); }},
      {"a tint", [&] { sprite.color.a = 0.5f; }},
      {"other art in the same place", [&] { sprite.sprite = Sprite(art("blue.svg")); }},
      {"a text of the same length", [&] { label.text = "600"; }},
      {"the camera's background", [&] { cam.background = Color{0.2f, 0.3f, 0.4f, 1}; }},
      {"the window uncovered",
       [&] {
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_EXPOSED;
         e.window.windowID = SDL_GetWindowID(display->window());
         SDL_PushEvent(&e);
       }},
      {"the renderer's textures lost",
       [&] {
         SDL_Event e{};
         e.type = SDL_RENDER_TARGETS_RESET;
         SDL_PushEvent(&e);
       }},
      {"the colliders' outlines switched on", [&] { Input::of(world).queue_key("f3"); }},
      {"and off", [&] { Input::of(world).queue_key("f3"); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.make();
    frame();
    EXPECT_EQ(display->frames_shown(), shown + 1);
    frame();
    frame();
    shown = display->frames_shown();
  }
  // Outlines are drawn every frame they are on; after "and off" the picture is at rest.
  frame();
  EXPECT_EQ(display->frames_shown(), shown);
}

// Where a frame paints only what changed into the picture the window keeps, that picture, and what the
// window shows, is the frame painted whole: through moves, tints, texts, a line swinging across
// everything, a piece going and coming back, and a window made smaller and then larger. A triangle cut
// at a rectangle's edge can flip a pixel whose centre lies on one of its own edges (the cut corner is
// rounded): a handful a frame at most, where a part left unpainted would be hundreds.
TEST(RenderDisplay, AFramePaintedInPartsIsTheFramePaintedWhole) {
  // The window is read back: no other test's window may lie over it.
  render_test::PrivateXServer server;
  if (!server.ok()) GTEST_SKIP() << "no Xvfb to run a display of this test's own";
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
  World world;
  add_camera(world);
  add_sprite(world, "halves.svg", {0, 0}, {17.8f, 10}, -10);
  SpriteRenderer& red = add_sprite(world, "red.svg", {-4, 1}, {2, 2});
  SpriteRenderer& green = add_sprite(world, "green.svg", {3, -2}, {1.5f, 3}, 1);
  auto& line = world.create("aim").add_component<LineRenderer>();
  line.set_widths(0.12f);
  line.set_colors({1, 1, 0, 0.8f});
  line.sorting_order = 5;
  GameObject& canvas = world.create("Canvas");
  canvas.add_component<Canvas>();
  auto& label = ui_child(canvas, "coins", {400, 250}, {300, 80}).add_component<Label>();
  label.text = "100";
  world.system<PhysicsWorld>();

  SDL_Renderer* r = display->renderer();
  auto read = [&] {
    std::vector<Uint32> px(static_cast<std::size_t>(display->pixel_width()) * display->pixel_height());
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), display->pixel_width() * 4);
    return px;
  };
  auto whole = [&] {
    TexturePtr t(SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                   display->pixel_width(), display->pixel_height()));
    SDL_SetRenderTarget(r, t.get());
    display->scene().submit();
    auto px = read();
    SDL_SetRenderTarget(r, nullptr);
    return px;
  };
  auto differing = [](const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    if (a.size() != b.size()) return static_cast<long>(std::max(a.size(), b.size()));
    long n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)) >
            2) {
          ++n;
          break;
        }
    return n;
  };
  for (int i = 0; i < 96; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const float t = static_cast<float>(i) / 10;
    red.transform().set_position({-4 + std::sin(t) * 3, 1, 0});
    green.color.a = 0.5f + 0.5f * std::cos(t);
    line.positions = {{-8, -4, 0}, {8 * std::cos(t), 4 * std::sin(t) + 1, 0}, {6, 4.5f, 0}};
    if (i % 7 == 0) label.text = std::to_string(100 + i);
    green.set_enabled(i % 20 < 15);
    if (i == 60) SDL_SetWindowSize(display->window(), 1000, 700);
    // Larger than the window was at first (the driver's back buffer grows only at a swap), then the
    // whole screen (F11) and back, then smaller again. Without a window manager the server keeps the
    // window's size while SDL takes the screen's, until it leaves the full screen: those frames are
    // swapped whole, and showing parts of them would end the program with an X error.
    if (i == 70) SDL_SetWindowSize(display->window(), 1600, 900);
    if (i == 78 || i == 84) display->toggle_fullscreen();
    if (i == 86) SDL_SetWindowSize(display->window(), 1280, 720);
    display->poll_events(world);
    world.run_frame(kFrame);
    display->render(world);
    // The frames of a resize itself are swapped whole, which leaves the back buffer undefined.
    if ((i >= 60 && i <= 62) || (i >= 70 && i <= 72) || (i >= 78 && i <= 88)) continue;
    const auto painted = whole();
    ASSERT_LE(differing(read(), painted), 8);
    // And what the player sees: the window itself.
    auto seen =
        render_test::window_pixels(display->window(), display->pixel_width(), display->pixel_height());
    if (!seen.empty()) {
      ASSERT_LE(differing(seen, painted), 8) << "in the window";
    }
  }
  if (display->paints_parts()) {
    EXPECT_GT(display->frames_painted_in_parts(), 40);
  }
}

// Art too large for the atlas has a texture of its own; leaving the scenes that drew it lets it go,
// while art the next scene draws too is kept as it is.
TEST(RenderDisplay, ArtOnlyTheSceneLeftDrewIsLetGo) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
  World world;
  world.set_scene_builder([](World& w, const std::string& name) {
    add_camera(w);
    add_sprite(w, "red.svg", {-6, 3}, {1, 1});  // on the atlas
    if (name == "Title") add_sprite(w, "blue.svg", {0, 0}, {12, 8});
    if (name == "Title" || name == "Shop") add_sprite(w, "green.svg", {0, 0}, {10, 9});
  });
  struct Step {
    const char* scene;
    int own_textures;  // sprites holding a texture of their own once the scene is shown
    int new_loads;     // art rasterised for it
  };
  const Step steps[] = {
      {"Title", 2, 3},
      {"Shop", 1, 0},   // the title's backdrop goes; the shared art is neither dropped nor drawn again
      {"Plain", 0, 0},  // only atlas art is left
      {"Title", 2, 2},  // what went comes back when drawn again
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.scene);
    int loads = display->scene().textures().loads();
    world.load_scene_now(s.scene);
    for (int i = 0; i < 3; ++i) {
      display->poll_events(world);
      world.run_frame(kFrame);
      display->render(world);
    }
    EXPECT_EQ(display->scene().textures().own_textures(), s.own_textures);
    EXPECT_EQ(display->scene().textures().loads() - loads, s.new_loads);
  }
}

// Pumps the window's events until the drawable has the size asked for; the X server resizes
// asynchronously.
bool resize_to(Display& display, World& world, int w, int h) {
  SDL_SetWindowSize(display.window(), w, h);
  // Waits up to 300 times 10 ms, about 3 seconds, and then returns false so that the caller can
  // report the case.
  for (int i = 0; i < 300; ++i) {
    display.poll_events(world);
    // Compares the drawable's size in pixels, since that is what the saved picture will measure.
    if (display.pixel_width() == w && display.pixel_height() == h) return true;
    SDL_Delay(10);
  }
  return false;
}

TEST(RenderDisplay, ResizedWindowShowsTheWholePlayfield) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
  World world;
  add_camera(world);
  // The frame of the 17.78 x 10 playfield the scenes are laid out for: a bar inside each edge.
  add_sprite(world, "red.svg", {0, 4.75f}, {16, 0.5f});
  add_sprite(world, "blue.svg", {0, -4.75f}, {16, 0.5f});
  add_sprite(world, "green.svg", {-8.64f, 0}, {0.5f, 8});
  add_sprite(world, "yellow.svg", {8.64f, 0}, {0.5f, 8});
  GameObject& canvas = world.create("Canvas");
  canvas.add_component<Canvas>();
  frame_of(*display, world);
  int loads_before = display->scene().textures().loads();

  const float kWidth = 10 * 16.0f / 9.0f;
  struct Case {
    const char* what;
    int w, h;
    float seen_h;  // world units of height the window must show
  };
  for (Case c : {Case{"4:3", 640, 480, kWidth * 3 / 4}, Case{"21:9", 840, 360, 10},
                 Case{"9:16", 360, 640, kWidth * 16 / 9}, Case{"16:9", 640, 360, 10}}) {
    ASSERT_TRUE(resize_to(*display, world, c.w, c.h)) << c.what;
    Picture pic = frame_of(*display, world);
    ASSERT_TRUE(pic.ok());
    ASSERT_EQ(pic.width(), c.w);
    ASSERT_EQ(pic.height(), c.h);
    const Viewport& v = Input::of(world).viewport();
    EXPECT_EQ(v.width, c.w);
    EXPECT_EQ(v.height, c.h);
    const float ppu = c.h / c.seen_h, seen_w = c.w / ppu;
    auto pixel = [&](float x, float y) {
      return pic.at(static_cast<int>(std::lround(c.w / 2.0f + x * ppu)),
                    static_cast<int>(std::lround(c.h / 2.0f - y * ppu)));
    };
    // The whole playfield is on screen, and the pointer maps onto it the way it is drawn.
    EXPECT_GE(seen_w, kWidth - 1e-3f) << c.what;
    EXPECT_TRUE(near(pixel(0, 4.75f), kRed)) << c.what;
    EXPECT_TRUE(near(pixel(0, -4.75f), kBlue)) << c.what;
    EXPECT_TRUE(near(pixel(-8.64f, 0), kGreen)) << c.what;
    EXPECT_TRUE(near(pixel(8.64f, 0), kYellow)) << c.what;
    EXPECT_TRUE(near(pixel(0, 0), kBlack)) << c.what;
    Vec2 corner = v.screen_to_world({0, 0});
    EXPECT_NEAR(corner.x, -seen_w / 2, 1e-3f) << c.what;
    EXPECT_NEAR(corner.y, c.seen_h / 2, 1e-3f) << c.what;
    Vec2 bar = v.world_to_screen({8.64f, -4.75f});
    EXPECT_NEAR(bar.x, c.w / 2.0f + 8.64f * ppu, 0.01f) << c.what;
    EXPECT_NEAR(bar.y, c.h / 2.0f + 4.75f * ppu, 0.01f) << c.what;
    // The canvas spans the window, 720 units along its shorter side.
    Canvas* cv = canvas.get_component<Canvas>();
    const float shorter = std::min(seen_w, c.seen_h);
    EXPECT_NEAR(cv->size().x, 720.0f * seen_w / shorter, 0.05f) << c.what;
    EXPECT_NEAR(cv->size().y, 720.0f * c.seen_h / shorter, 0.05f) << c.what;
    EXPECT_NEAR(canvas.transform().lossy_scale().y * 720.0f, shorter, 1e-3f) << c.what;
  }
  EXPECT_GT(display->scene().textures().loads(), loads_before)
      << "sprites are rasterised again after a resize";
}

}  // namespace

namespace {

// The game builds its scene while the renderer starts: the work runs beside open(), with the
// window's size, and is over (its failure included) by the time open() returns.
TEST(RenderDisplay, WorkGivenToOpenRunsBesideItAndIsOverWhenItReturns) {
  [[maybe_unused]] render_test::DriverAllocations driver;
  DisplaySettings settings;
  settings.vsync = false;
  settings.width = 900;
  settings.height = 500;
  std::string why;
  std::atomic<bool> done{false};
  std::thread::id ran_on;
  int seen_w = 0, seen_h = 0;
  auto display = Display::open(settings, why, [&](int w, int h) {
    ran_on = std::this_thread::get_id();
    seen_w = w;
    seen_h = h;
    // Long enough that a display which did not wait for it would return first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    done = true;
  });
  if (!display) GTEST_SKIP() << "no display: " << why;
  EXPECT_TRUE(done) << "open() returned before the work given to it was over";
  EXPECT_NE(ran_on, std::this_thread::get_id());
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(display->window(), &w, &h);
  EXPECT_EQ(seen_w, w);
  EXPECT_EQ(seen_h, h);
  EXPECT_EQ(w, 900);
  display.reset();

  // What the work throws comes out of open(), and the window it opened closes with it.
  EXPECT_THROW(Display::open(settings, why, [](int, int) { throw std::runtime_error("the scene broke"); }),
               std::runtime_error);
  auto after = Display::open(settings, why);
  EXPECT_TRUE(after) << "a display opens again after one whose work failed: " << why;
}

// The game reads no text: the window's input method gets an empty compose table while the video
// subsystem starts (parsing the locale's own is 10-20 ms of every start), and once the window is
// open the process has the player's setting again, or none, for a browser it starts.
TEST(RenderDisplay, TheComposeTableIsThePlayersAgainOnceTheWindowIsOpen) {
  [[maybe_unused]] render_test::DriverAllocations driver;
  struct Case {
    const char* players;  // null: none set
    const char* while_starting;
  };
  const Case cases[] = {
      {nullptr, "/dev/null"}, {"/home/player/.XCompose", "/home/player/.XCompose"}, {"", ""}};
  const char* kept = std::getenv("XCOMPOSEFILE");
  const std::string before = kept ? kept : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(!c.players ? "none set" : *c.players ? c.players : "set, empty");
    if (c.players)
      setenv("XCOMPOSEFILE", c.players, 1);
    else
      unsetenv("XCOMPOSEFILE");
    Display::prepare_process();
    const char* starting = std::getenv("XCOMPOSEFILE");
    EXPECT_STREQ(starting, c.while_starting);
    DisplaySettings settings;
    settings.vsync = false;
    std::string why;
    auto display = Display::open(settings, why);
    if (!display) GTEST_SKIP() << "no display: " << why;
    const char* after = std::getenv("XCOMPOSEFILE");
    EXPECT_STREQ(after, c.players);
  }
  if (kept)
    setenv("XCOMPOSEFILE", before.c_str(), 1);
  else
    unsetenv("XCOMPOSEFILE");
}

TEST(RenderDisplay, WindowSizeIsRememberedAcrossRuns) {
  // Declared first and therefore destroyed last, after both display objects declared below. The
  // name is needed to keep it alive for the whole test; an unnamed temporary would end at once.
  [[maybe_unused]] render_test::DriverAllocations driver;
  render_test::Scratch scratch;
  DisplaySettings settings;
  settings.vsync = false;
  settings.size_file = scratch.file("window.txt");
  std::string why;
  {
    auto display = render_test::open_display(settings, why);
    if (!display) GTEST_SKIP() << "no display: " << why;
    World world;
    // The display closes at the end of this block, so the size has to be on disk by the time the
    // next one opens.
    ASSERT_TRUE(resize_to(*display, world, 900, 500));
  }
  auto again = render_test::open_display(settings, why);
  // A failure here counts as an error, not a skip, because the first window has already proved
  // that a display is available.
  ASSERT_TRUE(again) << why;
  int w = 0, h = 0;
  SDL_GetWindowSize(again->window(), &w, &h);
  EXPECT_EQ(w, 900);
  EXPECT_EQ(h, 500);

  // A file that makes no sense is ignored.
  again.reset();
  // The earlier display is gone before this write, so it cannot put a size back over the text. The
  // temporary stream closes at the end of the statement, so the file is complete when the next
  // display reads it.
  std::ofstream(settings.size_file) << "huge\n";
  auto fresh = render_test::open_display(settings, why);
  ASSERT_TRUE(fresh) << why;
  SDL_GetWindowSize(fresh->window(), &w, &h);
  // With no usable saved size the window falls back to 1280 x 720.
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
}

// A player's start in a window: the scene is built and its first frame played while the renderer
// starts. The picture is the scene's; a scene that does not load falls back to the menu there too.
TEST(RenderDisplay, ScreenshotOptionSavesAFrameAndQuits) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display";
  struct Case {
    const char* what;
    std::string args;
    const char* message;  // on standard error; empty: nothing
  };
  const Case cases[] = {
      {"the menu", "", ""},
      {"a scene that does not load", "--scene Nowhere", "data/scenes/Nowhere.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    render_test::Scratch scratch;
    auto shot = scratch.file("menu.png");
    auto r = testing_support::run_zorbelin(c.args + " --screenshot " + testing_support::quote(shot.string()) +
                                               " --seconds 0.5 --prefs " +
                                               testing_support::quote(scratch.file("prefs.db").string()),
                                           scratch.file(""), true);
    EXPECT_EQ(r.status, 0) << r.err;
    if (*c.message) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    Picture pic(shot);
    ASSERT_TRUE(pic.ok());
    EXPECT_EQ(pic.width(), 1280);
    EXPECT_EQ(pic.height(), 720);
  }
}

}  // namespace
