// Which parts of the window a new frame paints differently from the frame on screen. A software
// rasteriser pays for every pixel of every layer, so a frame that changes a little (the aim guide
// swinging, a zombie's arm) paints only the parts that changed into the picture it keeps.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine {

class DrawBatch;

// One piece of a recorded frame (a sprite, a text, a line segment): a hash of what it draws (texture,
// corners, colours, texture coordinates), and where its triangles are in the batch.
struct DrawItem {
  std::uint64_t hash;
  int run;                       // the batch's run it is drawn in
  int first_index, index_count;  // its triangles' indices in the batch
};

struct Damage {
  bool full = false;            // paint the whole picture again
  std::vector<SDL_Rect> rects;  // or only these, which never overlap
  bool none() const { return !full && rects.empty(); }
  static Damage everything() { return {true, {}}; }
};

// The parts of a `width` x `height` picture outside which `now` paints exactly what `before` painted.
// The pieces both frames draw alike, in the same order, are left alone; every other piece (where it
// was and where it is) marks the tiles its triangles touch. The marked tiles come back as a few
// rectangles that do not overlap; when they cover most of the picture, the whole of it.
class DamageFinder {
 public:
  static constexpr int kTile = 16;
  static constexpr long long kMergeSlack = 96 * 96;
  static constexpr int kMaxRects = 8;
  static constexpr double kFullShare = 0.6;
  static Damage find(const DrawBatch& before, const DrawBatch& now, int width, int height);
};

}  // namespace engine
