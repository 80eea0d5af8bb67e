// The shared atlas: images share pages until they are full, overflow gets textures of its own, and
// a full atlas empties itself only now and then, never frame after frame.
#include <gtest/gtest.h>

#include "platform/render/texture_atlas.hpp"
#include "render_test_support.hpp"

using namespace engine;

namespace {

SurfacePtr rect(int w, int h) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  SDL_FillRect(s.get(), nullptr, 0xFF00FF00u);
  return s;
}

SurfacePtr square(int size) {
  return rect(size, size);
}

TEST(RenderAtlas, FillsPagesThenOverflowsAndEmptiesRarely) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 320, 180);
  TextureAtlas atlas(display->renderer());
  SurfacePtr big = square(TextureAtlas::kMaxItem);
  // With padding, a page of side S holds (S / (kMaxItem + padding))^2 of the largest images.
  int fit = 0;
  for (int i = 0; i < TextureAtlas::kMaxPages; ++i) {
    int across = TextureAtlas::page_size(i) / (TextureAtlas::kMaxItem + TextureAtlas::kPadding);
    fit += across * across;
  }
  std::vector<TextureView> views;
  for (int i = 0; i < fit; ++i) views.push_back(atlas.add(big.get()));
  for (const TextureView& v : views) ASSERT_TRUE(v.texture);
  EXPECT_NE(views.front().texture, views.back().texture) << "a second page";
  const TextureView &a = views[fit - 2], &b = views[fit - 1];
  EXPECT_EQ(a.texture, b.texture);
  EXPECT_LT(a.uv_max.x, b.uv_min.x) << "side by side, not overlapping";
  EXPECT_FALSE(atlas.add(big.get()).texture) << "every page is full";
  EXPECT_FALSE(atlas.add(square(TextureAtlas::kMaxItem + 1).get()).texture) << "too large for any page";
  EXPECT_TRUE(atlas.white().texture);

  int generation = atlas.generation();
  for (int i = 1; i < TextureAtlas::kFramesBetweenClears; ++i) atlas.begin_frame();
  EXPECT_EQ(atlas.generation(), generation) << "a full atlas does not empty itself every frame";
  atlas.begin_frame();
  EXPECT_EQ(atlas.generation(), generation + 1);
  EXPECT_TRUE(atlas.add(big.get()).texture);
  EXPECT_TRUE(atlas.white().texture);
}

// Memory follows what is drawn: art that overflows the first page a little lands on a small page,
// and only art that fills the small ones opens a large one.
TEST(RenderAtlas, PagesGrowWithTheArt) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 320, 180);
  TextureAtlas atlas(display->renderer());
  SurfacePtr big = square(TextureAtlas::kMaxItem);
  auto side = [](const TextureView& v) {
    int w = 0, h = 0;
    SDL_QueryTexture(v.texture, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, h);
    return w;
  };
  std::vector<int> sides;
  SDL_Texture* last = nullptr;
  for (int i = 0; i < 12; ++i) {
    TextureView v = atlas.add(big.get());
    ASSERT_TRUE(v.texture) << i;
    if (v.texture != last) sides.push_back(side(v));
    last = v.texture;
  }
  ASSERT_GE(sides.size(), 3u);
  EXPECT_EQ(sides[0], 1024);
  EXPECT_EQ(sides[1], 1024) << "a scene a little larger than one page gets a small second page";
  EXPECT_EQ(sides[2], 2048);
}

// A small image takes the room left beside a tall one on an earlier shelf instead of opening a page.
TEST(RenderAtlas, ASmallImageFillsRoomLeftOnAnEarlierShelf) {
  RENDER_OPEN_DISPLAY_OR_SKIP(display, 320, 180);
  TextureAtlas atlas(display->renderer());
  TextureView tall = atlas.add(rect(500, 300).get());
  // Two shelves of two wide images each fill the page to the bottom.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(atlas.add(rect(500, 350).get()).texture, tall.texture) << i;
  TextureView small = atlas.add(square(40).get());
  EXPECT_EQ(small.texture, tall.texture);
  EXPECT_LT(small.uv_max.y, tall.uv_max.y) << "on the tall image's shelf";
  EXPECT_GT(small.uv_min.x, tall.uv_max.x) << "beside it";
}

}  // namespace
