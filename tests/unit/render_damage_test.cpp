// Which parts of the picture a frame paints again: pieces drawn alike in both frames are left alone,
// every other piece's old and new place is covered, and the rectangles never overlap.
#include <gtest/gtest.h>

#include <random>

#include "platform/render/damage.hpp"
#include "platform/render/draw_batch.hpp"

using namespace engine;

namespace {

// Each test describes two frames as lists of boxes, turns them into draw batches and hands both,
// earlier frame first, to DamageFinder::find with the picture's size. The answer is either the
// full flag or a list of rectangles, and the helpers below read it as pixels covered and as total
// area. Hand-made scenes pin down single kinds of change, while seeded random scenes check the
// general rules. No window or renderer is opened, so these tests also run where there is no
// display.
constexpr int kW = 1280, kH = 720;

// Textures are only compared, never drawn, here.
TextureView texture(int k) {
  // The pointer is made up and must never be dereferenced. Adding 1 to k keeps index 0 from
  // becoming a null texture: 0 gives 0x1000 and 2 gives 0x3000, so different indices never compare
  // equal.
  TextureView v;
  v.texture = reinterpret_cast<SDL_Texture*>(static_cast<std::uintptr_t>(0x1000 * (k + 1)));
  v.width = v.height = 64;
  return v;
}

// An axis-aligned piece in pixels, with y growing downwards. The defaults let a scene leave out
// the texture index and the opacity.
struct Box {
  float x, y, w, h;
  int tex = 0;
  Uint8 alpha = 255;
};

// The order of the boxes is the draw order, which the swapped-pieces case depends on. Corners go
// round from the top left: top right, bottom right, bottom left.
DrawBatch batch_of(const std::vector<Box>& boxes) {
  DrawBatch b;
  for (const Box& x : boxes) {
    const Vec2 p[4] = {{x.x, x.y}, {x.x + x.w, x.y}, {x.x + x.w, x.y + x.h}, {x.x, x.y + x.h}};
    b.quad(texture(x.tex), p, SDL_Color{255, 255, 255, x.alpha});
  }
  return b;
}

// Right and bottom edges are exclusive, so a rectangle at x 100 with width 80 covers 100 to 179. A
// full repaint counts as covering every point.
bool covered(const Damage& d, int x, int y) {
  if (d.full) return true;
  for (const SDL_Rect& r : d.rects)
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  return false;
}

// Ignores the full flag, so rule that out before calling. A pixel shared by two rectangles would
// be counted twice.
long long area(const Damage& d) {
  long long a = 0;
  for (const SDL_Rect& r : d.rects) a += static_cast<long long>(r.w) * r.h;
  return a;
}

const Box kBackdrop{0, 0, kW, kH, 1};
const Box kCrate{100, 100, 80, 80, 2};
const Box kZombie{600, 300, 60, 120, 2};
const Box kLabel{1000, 40, 200, 50, 3};

TEST(DamageFinder, PaintsAgainOnlyWhereAPieceChanged) {
  struct Case {
    const char* what;
    std::vector<Box> before, now;
    std::vector<SDL_Point> inside, outside;  // pixels that must, and must not, be painted again
    bool none = false;
  };
  // The zombie 40 pixels to the right: the old place spans x 600 to 659 and the new one 640 to
  // 699. Probe 601 therefore lies only in the old place and 690 only in the new.
  const Box moved{640, 300, 60, 120, 2};
  const Box faded{100, 100, 80, 80, 2, 128};
  const Case cases[] = {
      {"nothing changed",
       {kBackdrop, kCrate, kZombie, kLabel},
       {kBackdrop, kCrate, kZombie, kLabel},
       {},
       {{5, 5}},
       true},
      {"a piece moved: where it was and where it is",
       {kBackdrop, kCrate, kZombie, kLabel},
       {kBackdrop, kCrate, moved, kLabel},
       {{601, 301}, {690, 410}},
       {{140, 140}, {1100, 60}, {5, 5}, {400, 600}}},
      {"a tint",
       {kBackdrop, kCrate, kZombie},
       {kBackdrop, faded, kZombie},
       {{140, 140}},
       {{630, 360}, {900, 600}}},
      {"a piece drawn over the others for the first time",
       {kBackdrop, kCrate, kLabel},
       {kBackdrop, kCrate, kZombie, kLabel},
       {{630, 360}},
       {{140, 140}, {1100, 60}}},
      {"a piece gone",
       {kBackdrop, kCrate, kZombie, kLabel},
       {kBackdrop, kZombie, kLabel},
       {{140, 140}},
       {{630, 360}, {1100, 60}}},
      // Two overlapping pieces change places in the draw order: what shows where they overlap changes.
      {"two pieces swapped in draw order",
       {kBackdrop, kCrate, Box{150, 150, 80, 80, 3}},
       {kBackdrop, Box{150, 150, 80, 80, 3}, kCrate},
       {{160, 160}},
       {{630, 360}, {1100, 60}}},
      {"the same piece as another, elsewhere in the order",
       {kBackdrop, kCrate, kZombie, kCrate},
       {kBackdrop, kCrate, kZombie},
       {{140, 140}},
       {{630, 360}}},
      {"a piece changed wholly outside the picture",
       {kBackdrop, Box{-500, -500, 40, 40}},
       {kBackdrop, Box{-400, -500, 40, 40}},
       {},
       {{5, 5}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Damage d = DamageFinder::find(batch_of(c.before), batch_of(c.now), kW, kH);
    EXPECT_EQ(d.none(), c.none);
    // Without this check a full repaint would satisfy every inside probe, since covered() is then
    // true everywhere.
    EXPECT_FALSE(d.full);
    for (SDL_Point p : c.inside) EXPECT_TRUE(covered(d, p.x, p.y)) << p.x << "," << p.y;
    for (SDL_Point p : c.outside) EXPECT_FALSE(covered(d, p.x, p.y)) << p.x << "," << p.y;
  }
}

// A thin diagonal line (the aim guide) marks the tiles along it, not the box around it.
TEST(DamageFinder, ALongDiagonalLineMarksLittleMoreThanItsOwnPixels) {
  auto line = [](float dy) {
    DrawBatch b;
    const Vec2 p[4] = {{100, 100 + dy}, {1100, 600 + dy}, {1100, 606 + dy}, {100, 106 + dy}};
    b.quad(texture(0), p, SDL_Color{255, 255, 255, 255});
    return b;
  };
  // The line is 6 pixels thick and moves down by 8, so the two places do not touch. At x 600 the
  // old one spans y 350 to 356, which holds the probe at 353.
  Damage d = DamageFinder::find(line(0), line(8), kW, kH);
  ASSERT_FALSE(d.full);
  EXPECT_TRUE(covered(d, 600, 353));
  EXPECT_LT(area(d), 1000LL * 500 / 2) << "half the line's box";
  EXPECT_LE(d.rects.size(), static_cast<std::size_t>(DamageFinder::kMaxRects));
}

TEST(DamageFinder, MostOfThePictureChangedPaintsItWhole) {
  const Box dim{0, 0, kW, kH, 1, 128};
  EXPECT_TRUE(DamageFinder::find(batch_of({kBackdrop}), batch_of({dim}), kW, kH).full);
  EXPECT_TRUE(DamageFinder::find(batch_of({}), batch_of({kBackdrop}), kW, kH).full);
}

// Random scenes of many pieces, some moved or swapped: every pixel of every changed piece, old or new,
// is inside exactly one rectangle; no rectangle overlaps another or leaves the picture.
TEST(DamageFinder, RectanglesCoverEveryChangeAndNeverOverlap) {
  // A fixed seed makes the engine yield the same numbers on each run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-100, kW), y(-100, kH), size(4, 300);
  for (int round = 0; round < 200; ++round) {
    std::vector<Box> before{kBackdrop};
    for (int i = 0; i < 30; ++i) before.push_back({x(rng), y(rng), size(rng), size(rng), i % 3});
    std::vector<Box> now = before;
    std::vector<std::size_t> moved;
    for (int k = 0; k < 1 + round % 4; ++k) {
      // Index 0, the backdrop, is never moved: with 31 boxes this picks 1 to 30. The same index
      // may come up twice, and that box then moves twice.
      std::size_t i = 1 + rng() % (now.size() - 1);
      now[i].x += 10 + size(rng) / 10;
      moved.push_back(i);
    }
    std::vector<Box> changed;
    // Collected only after all the moves, so a box picked twice is recorded at its final place and
    // not at one that neither frame drew.
    for (std::size_t i : moved) changed.insert(changed.end(), {before[i], now[i]});
    Damage d = DamageFinder::find(batch_of(before), batch_of(now), kW, kH);
    // A full repaint covers everything and leaves no rectangles worth checking.
    if (d.full) continue;
    for (std::size_t i = 0; i < d.rects.size(); ++i) {
      const SDL_Rect& a = d.rects[i];
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= kW && a.y + a.h <= kH);
      for (std::size_t j = i + 1; j < d.rects.size(); ++j)
        EXPECT_FALSE(SDL_HasIntersection(&a, &d.rects[j])) << "round " << round;
    }
    for (const Box& b : changed)
      for (float fx : {0.02f, 0.5f, 0.98f})
        for (float fy : {0.02f, 0.5f, 0.98f}) {
          // Nine sample points per box, just inside its edges and through its middle. A box 4 wide
          // at x 100 gives pixels 100, 102 and 103. Boxes may hang over the picture's edge, so
          // samples outside it are skipped.
          int px = static_cast<int>(b.x + fx * b.w), py = static_cast<int>(b.y + fy * b.h);
          if (px < 0 || py < 0 || px >= kW || py >= kH) continue;
          ASSERT_TRUE(covered(d, px, py)) << "round " << round << " pixel " << px << "," << py;
        }
  }
}

}  // namespace
