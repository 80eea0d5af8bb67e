// Sprites without a window: sizes read from SVG and PNG files, sprite fields in data, bounds.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "platform/data/data_error.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/object/world.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/sdl_handles.hpp"
#include "platform/render/sprite_file.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "render_test_support.hpp"

using namespace engine;
using render_test::art;

namespace {

TEST(RenderSprite, NaturalSizeIsHundredUnitsPerWorldUnit) {
  render_test::Scratch scratch;
  auto png = scratch.file("strip.png");
  {
    // 250 x 50 pixels, which at 100 to the unit gives the 2.5 x 0.5 expected below. The inner
    // scope frees the surface once the file is written.
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 250, 50, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_EQ(IMG_SavePNG(s.get(), png.string().c_str()), 0);
  }
  struct Case {
    std::string file;
    Vec2 size;
    // True where the file cannot be used: the size then falls back to 1 x 1 and the log gets one
    // line.
    bool logged;
  };
  const Case cases[] = {
      {art("red.svg"), {1, 1}, false},
      {art("halves.svg"), {2, 1}, false},
      {art("viewbox_only.svg"), {3, 1.5f}, false},      // no width or height: the viewBox
      {art("millimetres.svg"), {1.92f, 0.96f}, false},  // 2 x 1 inches at 96 dpi
      {png.string(), {2.5f, 0.5f}, false},
      {art("broken.svg"), {1, 1}, true},
      {art("none.svg"), {1, 1}, true},
      {art("red.gif"), {1, 1}, true},
  };
  for (const Case& c : cases) {
    // Sizes and failures remembered from an earlier case must not answer for this one, and a new
    // world starts with an empty log, so the line count below belongs to this file alone.
    SpriteFile::forget_all();
    World world;
    Vec2 s = Sprite(c.file).natural_size();
    EXPECT_NEAR(s.x, c.size.x, 1e-4f) << c.file;
    EXPECT_NEAR(s.y, c.size.y, 1e-4f) << c.file;
    // Asked a second time on purpose: a missing sprite is reported once, not at each use, so the
    // count must still be 1.
    Sprite(c.file).natural_size();
    ASSERT_EQ(world.log().lines().size(), c.logged ? 1u : 0u) << c.file;
    if (c.logged) {
      EXPECT_NE(world.log().lines()[0].find("Missing sprite"), std::string::npos);
    }
  }
}

TEST(RenderSprite, RenderersLoadFromData) {
  World world;
  // The values cover the short forms the loader accepts: a colour as hex with alpha (80 is 128 of
  // 255, about 0.5) or as three numbers with alpha left at 1, a point with or without z, and null
  // for no sprite.
  TemplateData data{"crate", "templates/crate.json", nlohmann::json::parse(R"({
    "name": "crate", "components": [
      {"type": "SpriteRenderer", "sprite": "props/switch1.svg", "order": 5, "flipX": true,
       "color": "#ff000080", "size": [2, 1], "pivot": [0, 0]},
      {"type": "LineRenderer", "positions": [[0, 0], [1, 2, 0]], "startWidth": 0.08, "endColor": [0, 1, 0]},
      {"type": "Image", "fillMethod": "radial", "fillAmount": 0.25, "sprite": null},
      {"type": "Label", "text": "Out of bullet.", "align": "bottom-left", "outline": 2}]})")};
  GameObject& o = TreeBuilder(world).build(data, nullptr);
  auto* s = o.get_component<SpriteRenderer>();
  EXPECT_EQ(s->sprite.path(), "props/switch1.svg");
  EXPECT_EQ(s->sprite.name(), "switch1");
  EXPECT_EQ(s->sorting_order, 5);
  EXPECT_TRUE(s->flip_x);
  EXPECT_NEAR(s->color.a, 128 / 255.0f, 1e-6f);
  auto* l = o.get_component<LineRenderer>();
  EXPECT_EQ(l->position_count(), 2);
  EXPECT_EQ(l->positions[1], (Vec3{1, 2, 0}));
  EXPECT_EQ(l->end_color, (Color{0, 1, 0, 1}));
  auto* img = o.get_component<Image>();
  EXPECT_EQ(img->fill_method, Image::Fill::Radial);
  EXPECT_FALSE(img->sprite);
  EXPECT_EQ(img->sorting_order, kUiSortingOrder) << "user interface draws over the world by default";
  EXPECT_EQ(o.get_component<Label>()->align, Label::Align::BottomLeft);

  // One value of the wrong type and two unknown enum names. Each is put into an otherwise valid
  // template, so the DataError can only come from that field.
  for (const char* bad :
       {R"({"type": "SpriteRenderer", "sprite": 3})", R"({"type": "Image", "fillMethod": "spiral"})",
        R"({"type": "Label", "align": "middle"})"}) {
    TemplateData broken{
        "bad", "templates/bad.json",
        nlohmann::json::parse(std::string(R"({"name": "bad", "components": [)") + bad + "]}")};
    EXPECT_THROW(TreeBuilder(world).build(broken, nullptr), DataError) << bad;
  }
}

TEST(RenderSprite, BoundsFollowTransformPivotAndSize) {
  World world;
  GameObject& o = world.create("background");
  auto& r = o.add_component<SpriteRenderer>();
  r.sprite = Sprite(art("halves.svg"));  // 2 x 1 units
  o.transform().set_position({1, 1, 0});
  o.transform().set_local_scale({2, 3, 1});
  // The pivot is still the centre here. The 2 x 1 sprite scaled by (2, 3) covers 4 x 3 units
  // around (1, 1): x from 1 - 2 to 1 + 2, y from 1 - 1.5 to 1 + 1.5.
  Bounds2 b = r.bounds();
  EXPECT_NEAR(b.min.x, -1, 1e-5f);
  EXPECT_NEAR(b.max.x, 3, 1e-5f);
  EXPECT_NEAR(b.min.y, -0.5f, 1e-5f);
  EXPECT_NEAR(b.max.y, 2.5f, 1e-5f);

  // An explicit size replaces the file's 2 x 1, and pivot (0, 0) puts the lower left corner on the
  // object's position. The box spans 0..10 by 0..20 before turning; 90 degrees anticlockwise sends
  // (x, y) to (-y, x), giving -20..0 by 0..10, and the position adds 1 to both.
  r.size = {10, 20};
  r.pivot = {0, 0};
  o.transform().set_local_scale({1, 1, 1});
  o.transform().set_euler({0, 0, 90});
  b = r.bounds();
  EXPECT_NEAR(b.min.x, 1 - 20, 1e-4f);
  EXPECT_NEAR(b.max.x, 1, 1e-4f);
  EXPECT_NEAR(b.min.y, 1, 1e-4f);
  EXPECT_NEAR(b.max.y, 11, 1e-4f);
}

}  // namespace
