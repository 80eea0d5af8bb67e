// The level select's page swiper on a small view of its own (three 720-unit pages) and the background
// scaler, headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "menus/bg_scaler.hpp"
#include "menus/folio_slider.hpp"
#include "menus/level_controller.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/pref_store.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "support/temp_dir.hpp"

using namespace engine;
using zorbelin::FolioSlider;
using zorbelin::LevelController;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The order of the members matters: the world points at the preference store, and the store's file
// lies in the folder, so they are destroyed in the order world, store, folder.
struct Swiper : ::testing::Test {
  testing_support::TempDir dir;
  std::unique_ptr<PrefStore> prefs = std::make_unique<PrefStore>(dir.path() / "p.db");
  std::unique_ptr<World> world = std::make_unique<World>();
  // Owned by the world. A test that replaces the world must call build() again before it uses this
  // pointer or the icons.
  FolioSlider* slider = nullptr;
  GameObject* icons = nullptr;

  // A 720 x 400 view in the middle of the canvas over three pages, with three indicator icons.
  void build(bool sprites = true, int icon_count = 3, int icon_without_image = -1) {
    // Makes the world current first, also for a world that a test has just put in place of the old
    // one.
    World::set_current(world.get());
    world->set_prefs(prefs.get());
    world->create("Main Camera").add_component<Camera>();
    GameObject& canvas = world->create("Canvas");
    canvas.add_component<Canvas>();
    GameObject& view = world->create("view", &canvas);
    view.add_component<UiRect>().size = {720, 400};
    auto& scroll = view.add_component<ScrollView>();
    scroll.vertical = false;
    // Without inertia the content does not glide on after a release, so the slide to a page is the
    // slider's own work.
    scroll.inertia = false;
    GameObject& content = world->create("content", &view);
    content.add_component<UiRect>();
    scroll.content = Ref<GameObject>(content);
    auto& lc = world->create("LevelController").add_component<LevelController>();
    icons = &world->create("icons", &canvas);
    icons->transform().set_local_position({0, -300, 0});  // below the view, out of the drags' way
    for (int i = 0; i < 3; ++i)
      lc.lst_page.push_back(Ref<GameObject>(world->create("page" + std::to_string(i), &content)));
    for (int i = 0; i < icon_count; ++i) {
      GameObject& icon = world->create("icon" + std::to_string(i), icons);
      // The default of -1 matches no index, so normally each icon gets an image.
      if (i != icon_without_image) icon.add_component<Image>().sprite = Sprite("ui/page_off.svg");
    }
    // Added after the pages and icons exist. Its own fields are set just below and count all the
    // same, because the frame at the end of build() runs after them.
    slider = &view.add_component<FolioSlider>();
    slider->pageSelectionIcons = Ref<GameObject>(*icons);
    if (sprites) {
      slider->selectedPage = Sprite("ui/page_on.svg");
      slider->unselectedPage = Sprite("ui/page_off.svg");
    }
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->run_frame(kFrame);
  }
  void pointer(PointerEvent::Kind k, float x) {
    // One event per frame, so the time a gesture takes is the number of events sent.
    Input::of(*world).queue({k, {x, 360}});
    frames(1);
  }
  // Presses, moves past the drag threshold (the drag is sampled there), then drags `distance` units to
  // the left over `seconds` and lets go.
  void swipe(float distance, double seconds) {
    float x = 640;
    pointer(PointerEvent::Kind::Down, x);
    x -= 12;
    pointer(PointerEvent::Kind::Move, x);
    // Turns seconds into frames with rounding: 0.3 s gives 18 steps and 0.03 s gives 2. At least
    // one step is needed, since the loop divides by this number.
    int steps = std::max(1, static_cast<int>(seconds * 60 + 0.5));
    for (int i = 1; i <= steps; ++i)
      pointer(PointerEvent::Kind::Move, x - distance * float(i) / float(steps));
    pointer(PointerEvent::Kind::Up, x - distance);
  }
  // Only for icons that have an Image; the result of the lookup is not checked.
  std::string icon_sprite(int i) { return icons->child(i)->get_component<Image>()->sprite.path(); }
};

TEST_F(Swiper, LaysThePagesOutEdgeToEdgeAndOpensOnTheFirst) {
  build();
  EXPECT_EQ(slider->_pageCount, 3);
  EXPECT_EQ(slider->_fastSwipeThresholdMaxLimit, 720);
  ASSERT_EQ(slider->_pagePositions.size(), 3u);
  // The positions are offsets of the content, so they fall as the page number rises: 720, 0, -720
  // for three pages of 720 units.
  EXPECT_EQ(slider->_pagePositions[0], (Vec2{720, 0}));
  EXPECT_EQ(slider->_pagePositions[2], (Vec2{-720, 0}));
  EXPECT_EQ(slider->_scrollRectComponent->content_position(), (Vec2{720, 0}));
  EXPECT_EQ(icon_sprite(0), "ui/page_on.svg");
  EXPECT_FLOAT_EQ(icons->child(0)->transform().local_scale().x, 1.25f);
}

TEST_F(Swiper, ADragEndsOnAWholePage) {
  // The first and third case lie on either side of the distance threshold. 150 is only 0.21 of a
  // page, so ending on page 1 there comes from the swipe rule and not from rounding. For the long
  // drags rounding decides: 800 / 720 is 1.11, so page 1, and 1100 / 720 is 1.53, so page 2.
  struct Case {
    const char* what;
    float distance;
    double seconds;
    int page;
  } cases[] = {
      {"a swipe of 150 in 0.3 s moves one page", 150, 0.3, 1},
      {"the same in 0.03 s is too quick to count: back to the nearest", 150, 0.03, 0},
      {"a swipe under the distance threshold: the nearest", 90, 0.3, 0},
      {"800 is more than a page: the nearest, not one on", 800, 0.3, 1},
      {"1100: the nearest, two pages on", 1100, 0.3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case, so that each swipe starts on the first page.
    world = std::make_unique<World>();
    build();
    swipe(c.distance, c.seconds);
    EXPECT_TRUE(slider->_lerp);
    // Two seconds of frames, enough for the slide to end.
    frames(120);
    EXPECT_FALSE(slider->_lerp);
    EXPECT_EQ(slider->_currentPage, c.page);
    // An exact comparison: the slide has to finish on the stored position, not merely close to it.
    EXPECT_EQ(slider->_scrollRectComponent->content_position(), slider->_pagePositions[c.page]);
    EXPECT_EQ(icon_sprite(c.page), "ui/page_on.svg");
  }
}

TEST_F(Swiper, NextStopsAtTheLastPageAndTheButtonsFollowThePage) {
  build();
  auto& prev = world->create("prev").add_component<Button>();
  slider->btnLeft = Ref<Button>(prev);
  // Two calls reach page 2 and the other two must change nothing. With one frame between calls the
  // slides are still under way, so the page number moves ahead of the picture.
  for (int i = 0; i < 4; ++i) {
    slider->NextScreen();
    frames(1);
  }
  EXPECT_EQ(slider->_currentPage, 2);
  EXPECT_TRUE(prev.interactable);
  // One call more than needed from page 2, to show that it stops at 0.
  slider->PreviousScreen();
  slider->PreviousScreen();
  slider->PreviousScreen();
  frames(1);
  EXPECT_EQ(slider->_currentPage, 0);
  EXPECT_FALSE(prev.interactable) << "disabled on the first page during the slide";
}

TEST_F(Swiper, WithoutIndicatorSpritesPagingWorksAndNoIconChanges) {
  // The slider gets neither sprite. The icons still have their own image, so a wrong change would
  // show in the path or the scale.
  build(false);
  slider->NextScreen();
  frames(120);
  EXPECT_EQ(slider->_currentPage, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(icon_sprite(i), "ui/page_off.svg");
    EXPECT_FLOAT_EQ(icons->child(i)->transform().local_scale().x, 1);
  }
  EXPECT_TRUE(world->log().lines().empty());
}

TEST_F(Swiper, IconsThatDoNotMatchThePagesAreWarnedAbout) {
  build(true, 2);
  EXPECT_FALSE(slider->_showPageSelection);
  // Exactly one line: the mismatch is reported once and not on each frame.
  ASSERT_EQ(world->log().lines().size(), 1u);
  EXPECT_EQ(world->log().lines()[0],
            "Different count of pages and selection icons - will not show page selection");
  slider->NextScreen();
  frames(120);
  EXPECT_EQ(slider->_currentPage, 1) << "paging goes on without the indicator";

  world = std::make_unique<World>();
  build(true, 3, 1);
  EXPECT_TRUE(slider->_showPageSelection);
  ASSERT_EQ(world->log().lines().size(), 1u);
  EXPECT_EQ(world->log().lines()[0], "Page selection icon at position 1 is missing Image component");
  // Goes over the icon without an image and on to the next, so that page 1 is both entered and
  // left.
  slider->NextScreen();
  frames(120);
  slider->NextScreen();
  frames(120);
  EXPECT_EQ(icon_sprite(0), "ui/page_off.svg");
  EXPECT_EQ(icon_sprite(2), "ui/page_on.svg");
}

TEST(BackgroundScaler, CoversTheViewExactly) {
  testing_support::TempDir dir;
  PrefStore prefs(dir.path() / "p.db");
  World world;
  World::set_current(&world);
  world.set_prefs(&prefs);
  Viewport& v = Input::of(world).viewport();
  v.width = 1920;
  v.height = 1080;
  world.create("cam").add_component<Camera>().orthographic_size = 5;
  GameObject& bg = world.create("bg");
  bg.add_component<SpriteRenderer>().size = {10, 20};
  // Added last because the scale is checked with no frame in between: the fit happens on adding
  // and needs the camera, the window size and the sprite size to be set.
  bg.add_component<zorbelin::BGScaler>();
  // An orthographic size of 5 shows 10 units of height, and 10 * 1920 / 1080 = 17.78 of width.
  // Divided by the sprite's 10 x 20 that is a scale of about 1.778 by 0.5.
  EXPECT_NEAR(bg.transform().local_scale().x, 10.0f * 1920 / 1080 / 10, 1e-5);
  EXPECT_NEAR(bg.transform().local_scale().y, 0.5f, 1e-6);
  // Square and portrait windows: the camera zooms out to keep the playfield's width, and the background,
  // fitted again on the next frame, still covers all the window shows.
  Camera* cam = bg.world().find_by_name("cam")->get_component<Camera>();
  for (int width : {1080, 720}) {
    SCOPED_TRACE(width);
    v.width = width;
    world.run_frame(kFrame);
    Vec2 shown = cam->visible_size();
    EXPECT_GT(shown.y, 10.0f) << "zoomed out";
    // Scale times sprite size is the area covered, compared with what the camera shows after
    // zooming.
    EXPECT_NEAR(bg.transform().local_scale().x * 10, shown.x, 1e-4);
    EXPECT_NEAR(bg.transform().local_scale().y * 20, shown.y, 1e-4);
  }
  // The world is a local variable, so the global pointer is cleared before it goes out of scope.
  World::set_current(nullptr);
}

}  // namespace
