// A pool's camera paints its droplets as one surface, in a real window: the liquid's colour fills the
// gaps between drops, the top edge carries the light band, and a switched-off camera keeps showing the
// picture it drew last.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/pool_camera.hpp"
#include "platform/render/pool_surface.hpp"
#include "render_test_support.hpp"

using namespace engine;

namespace {

// Renders a small pool of droplets in a real window and checks the result through pixels read back
// from a saved PNG and through the camera's redraw count. Each test builds a PoolScene, whose
// constructor runs one world frame, and only then calls the display's render. The colours below
// keep the checks apart: any two of them differ by about 178 or more of 255 in some channel, so no
// pixel can pass for two of them at a tolerance of 40 or 60.
constexpr Color kBackground{0, 0, 0, 1};
constexpr Color kHighlight{1, 0.2f, 0.2f, 1};
constexpr Color kBody{0.1f, 0.8f, 0.2f, 1};
constexpr Color kDeep{0.1f, 0.2f, 0.9f, 1};

// Two rows of ten drops, 0.2 apart, from (-1, 0); their surface's top lies near y = 0.32.
struct PoolScene {
  // The pointers below, and the current world set by the constructor, refer to this member, so
  // they hold only while the scene stays where it was built.
  World world;
  PoolCamera* cam = nullptr;
  GameObject* drops = nullptr;

  PoolScene() {
    World::set_current(&world);
    GameObject& eye = world.create("Main Camera");
    Camera& eye_cam = eye.add_component<Camera>();
    eye_cam.background = kBackground;
    // The probes are placed for 10 units of height on these 4:3 windows, not the zoomed-out fit.
    eye_cam.fit_aspect = 0;
    GameObject& pool = world.create("Pool");
    GameObject& cam_object = world.create("Camera", &pool);
    drops = &world.create("Droplets", &pool);
    for (int row = 0; row < 2; ++row)
      for (int i = 0; i < 10; ++i)
        world.create("Drop", drops)
            .transform()
            .set_position({-1.0f + 0.2f * static_cast<float>(i), 0.2f * static_cast<float>(row), 0});
    // Added only once both rows of drops exist, so the single frame at the end of the constructor
    // already sees the finished pool.
    cam = &cam_object.add_component<PoolCamera>();
    cam->droplets = Ref<GameObject>(drops);
    cam->blob_radius = 0.22f;
    cam->threshold = 0.45f;
    auto& surface = pool.add_component<PoolSurface>();
    surface.camera = Ref<PoolCamera>(cam);
    surface.highlight = kHighlight;
    surface.color = kBody;
    surface.deep = kDeep;
    // Depths count down from the surface's top near y = 0.32. The probe at y = 0.1 is about 0.22
    // deep, between 0.05 and 0.3, and so shows the body colour; the one at y = -0.05 is about 0.37
    // deep and shows the deep colour.
    surface.highlight_depth = 0.05f;
    surface.deep_depth = 0.3f;
    world.run_frame(1.0 / 60);
  }
};

SDL_Color rgb(Color c) {
  return to_sdl_color(c);
}

// (The shared render_test::str trips a false -Wrestrict in GCC 12 when inlined here.)
std::string shown(SDL_Color c) {
  std::ostringstream out;
  out << '(' << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ')';
  return out.str();
}

}  // namespace

TEST(RenderPool, DropletsDrawAsOneSurfaceInTheLiquidsColours) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 320, 240);
  render_test::Scratch scratch;
  PoolScene scene;
  display->render(scene.world);
  // Asked after the first render. Without custom blending the colours below cannot be expected, so
  // the test is skipped rather than failed.
  if (!scene.cam->cuts_field()) GTEST_SKIP() << display->renderer_name() << " has no custom blending";
  ASSERT_TRUE(display->save_png(scratch.file("pool.png").string()));
  render_test::Picture pic(scratch.file("pool.png"));
  ASSERT_TRUE(pic.ok());
  // World position to picture pixel, cut down to whole numbers. With 240 rows for 10 units a unit
  // is 24 pixels, so a gap of 0.2 between drops is not quite 5 pixels wide.
  auto at = [&](Vec2 w) {
    Vec2 s = Input::of(scene.world).viewport().world_to_screen(w);
    return pic.at(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  struct Probe {
    const char* where;
    Vec2 world;
    Color expected;
  };
  // The first two points lie on no drop's centre: (-0.1, 0.1) is about 0.14 from its four
  // neighbours, and (0.3, 0.2) is 0.1 from two. The corner point is about 0.25 from the nearest
  // drop at (-1, 0.2), just outside the surface.
  const Probe probes[] = {
      {"between four drops", {-0.1f, 0.1f}, kBody},
      {"between two drops of the top row", {0.3f, 0.2f}, kBody},
      {"low in the pool, in the deep band", {-0.5f, -0.05f}, kDeep},
      {"in the picture's corner, off the surface", {-1.18f, 0.38f}, kBackground},
      {"well above the pool", {0.0f, 1.2f}, kBackground},
      {"beside the pool", {2.0f, 0.1f}, kBackground},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(render_test::near(at(p.world), rgb(p.expected), 40))
        << p.where << ": " << shown(at(p.world)) << " against " << shown(rgb(p.expected));
  // Down the column through the middle of the pool: the first pixel of liquid lies in the light band.
  Vec2 top = Input::of(scene.world).viewport().world_to_screen({-0.1f, 1.2f});
  const SDL_Color bg = rgb(kBackground);
  // The walk starts at y = 1.2, about 21 rows above the surface's top. Picture::at does not check
  // its range, so the loop has to test the height before it reads a pixel.
  int y = static_cast<int>(top.y);
  while (y < pic.height() && render_test::near(pic.at(static_cast<int>(top.x), y), bg, 40)) ++y;
  ASSERT_LT(y, pic.height());
  // The light band is 0.05 units deep, about 1.2 pixels, and its edge may be blended with the
  // background. One matching pixel in three rows is therefore enough, with a wider tolerance.
  bool lit = false;
  for (int k = 0; k < 3; ++k)
    lit = lit || render_test::near(pic.at(static_cast<int>(top.x), y + k), rgb(kHighlight), 60);
  EXPECT_TRUE(lit) << "the surface's top edge at pixel row " << y;
}

TEST(RenderPool, SwitchedOffTheCameraShowsItsLastPicture) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 320, 240);
  render_test::Scratch scratch;
  PoolScene scene;
  display->render(scene.world);
  if (!scene.cam->cuts_field()) GTEST_SKIP() << display->renderer_name() << " has no custom blending";
  const int first = scene.cam->redraws();
  ASSERT_EQ(first, 1);
  // Uses EXPECT rather than ASSERT for the save because a lambda that returns a value cannot hold
  // gtest's fatal assertions.
  auto body_at_old_place = [&](const char* name) {
    EXPECT_TRUE(display->save_png(scratch.file(name).string()));
    render_test::Picture pic(scratch.file(name));
    Vec2 s = Input::of(scene.world).viewport().world_to_screen({-0.1f, 0.1f});
    return render_test::near(pic.at(static_cast<int>(s.x), static_cast<int>(s.y)), rgb(kBody), 40);
  };

  // Switched off before the drops move, so that the picture kept is the one with the drops at
  // their old places. All twenty then go to (3, 3), far from the probed point.
  scene.cam->game_object().set_active(false);
  for (std::size_t i = 0; i < scene.drops->child_count(); ++i)
    scene.drops->child(i)->transform().set_position({3, 3, 0});
  display->render(scene.world);
  EXPECT_EQ(scene.cam->redraws(), first) << "off: not redrawn";
  EXPECT_TRUE(body_at_old_place("off.png")) << "off: the old picture still shows";

  // The drops have not moved since the last render, so it is the camera coming back on that must
  // bring the one extra redraw.
  scene.cam->game_object().set_active(true);
  display->render(scene.world);
  EXPECT_EQ(scene.cam->redraws(), first + 1);
  EXPECT_FALSE(body_at_old_place("on.png")) << "on again: the drops are drawn where they are now";
}

// Here the camera goes off before the first render, when there is no earlier picture to keep. It
// has to paint once all the same, and the second render must not paint again. Only counters are
// read, so no check for custom blending is needed.
TEST(RenderPool, ACameraThatStartsOffPaintsOnce) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 320, 240);
  PoolScene scene;
  scene.cam->game_object().set_active(false);
  display->render(scene.world);
  display->render(scene.world);
  EXPECT_EQ(scene.cam->redraws(), 1);
  EXPECT_TRUE(scene.cam->drawn());
}
