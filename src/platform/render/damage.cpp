#include "platform/render/damage.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/render/draw_batch.hpp"

namespace engine {

namespace {

// The tiles of the picture that must be painted again.
class TileMask {
 public:
  TileMask(int width, int height)
      : width_(width),
        height_(height),
        cols_((width + DamageFinder::kTile - 1) / DamageFinder::kTile),
        rows_((height + DamageFinder::kTile - 1) / DamageFinder::kTile),
        marked_(static_cast<std::size_t>(cols_) * rows_, 0) {}

  // Every tile the triangle may touch: its box, less the tiles wholly beyond one of its edges. A pixel
  // of slack on each side covers rounding.
  void mark(const SDL_FPoint& a, const SDL_FPoint& b, const SDL_FPoint& c) {
    const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (!(std::abs(cross) > 0)) return;  // no area (or not a number): draws nothing
    constexpr float kSlack = 1;
    const float t = static_cast<float>(DamageFinder::kTile);
    const float x0 = std::min({a.x, b.x, c.x}) - kSlack, x1 = std::max({a.x, b.x, c.x}) + kSlack;
    const float y0 = std::min({a.y, b.y, c.y}) - kSlack, y1 = std::max({a.y, b.y, c.y}) + kSlack;
    if (x1 < 0 || y1 < 0 || x0 > static_cast<float>(width_) || y0 > static_cast<float>(height_)) return;
    const int c0 = std::clamp(static_cast<int>(std::floor(x0 / t)), 0, cols_ - 1);
    const int c1 = std::clamp(static_cast<int>(std::floor(x1 / t)), 0, cols_ - 1);
    const int r0 = std::clamp(static_cast<int>(std::floor(y0 / t)), 0, rows_ - 1);
    const int r1 = std::clamp(static_cast<int>(std::floor(y1 / t)), 0, rows_ - 1);
    const SDL_FPoint p[3] = {a, b, c};
    for (int r = r0; r <= r1; ++r)
      for (int col = c0; col <= c1; ++col) {
        const float tx0 = static_cast<float>(col) * t - kSlack, tx1 = tx0 + t + 2 * kSlack;
        const float ty0 = static_cast<float>(r) * t - kSlack, ty1 = ty0 + t + 2 * kSlack;
        bool apart = false;
        for (int e = 0; e < 3 && !apart; ++e) {
          const SDL_FPoint& u = p[e];
          const SDL_FPoint& v = p[(e + 1) % 3];
          // Which side of the edge the triangle lies on; the tile is apart if all four corners lie on
          // the other.
          auto side = [&](float x, float y) {
            return ((v.x - u.x) * (y - u.y) - (v.y - u.y) * (x - u.x)) * cross;
          };
          apart = side(tx0, ty0) < 0 && side(tx1, ty0) < 0 && side(tx0, ty1) < 0 && side(tx1, ty1) < 0;
        }
        if (!apart) marked_[static_cast<std::size_t>(r) * cols_ + col] = 1;
      }
  }

  // Runs of marked tiles along each row, and runs of the same columns in the rows below, as rectangles.
  std::vector<SDL_Rect> rects() const {
    std::vector<SDL_Rect> out;
    std::vector<std::size_t> open;  // rectangles that reach the row above
    for (int r = 0; r < rows_; ++r) {
      std::vector<std::size_t> now;
      for (int c = 0; c < cols_;) {
        if (!marked_[static_cast<std::size_t>(r) * cols_ + c]) {
          ++c;
          continue;
        }
        int end = c;
        while (end < cols_ && marked_[static_cast<std::size_t>(r) * cols_ + end]) ++end;
        SDL_Rect left = tile(c, r), right = tile(end - 1, r);
        SDL_Rect span{left.x, left.y, right.x + right.w - left.x, left.h};
        auto above = std::find_if(open.begin(), open.end(),
                                  [&](std::size_t i) { return out[i].x == span.x && out[i].w == span.w; });
        if (above != open.end()) {
          out[*above].h += span.h;
          now.push_back(*above);
        } else {
          now.push_back(out.size());
          out.push_back(span);
        }
        c = end;
      }
      open = std::move(now);
    }
    return out;
  }

 private:
  SDL_Rect tile(int col, int row) const {
    const int x = col * DamageFinder::kTile, y = row * DamageFinder::kTile;
    return {x, y, std::min(DamageFinder::kTile, width_ - x), std::min(DamageFinder::kTile, height_ - y)};
  }
  int width_, height_, cols_, rows_;
  std::vector<unsigned char> marked_;
};

long long area(const SDL_Rect& r) {
  return static_cast<long long>(r.w) * r.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

// Fewer, larger rectangles: every rectangle costs the triangles cut at its edges and a copy of its
// own to the window, about what painting DamageFinder::kMergeSlack more pixels does. Rectangles that
// overlap after a merge are merged too: none may overlap.
void merge(std::vector<SDL_Rect>& rects) {
  auto worth = [](const SDL_Rect& a, const SDL_Rect& b, long long slack) {
    return SDL_HasIntersection(&a, &b) == SDL_TRUE || area(unite(a, b)) - area(a) - area(b) <= slack;
  };
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j)
        if (worth(rects[i], rects[j], DamageFinder::kMergeSlack)) {
          rects[i] = unite(rects[i], rects[j]);
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
    if (!merged && rects.size() > static_cast<std::size_t>(DamageFinder::kMaxRects)) {
      // Still too many: the pair whose union adds least goes together.
      std::size_t bi = 0, bj = 1;
      long long best = -1;
      for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
          if (long long grow = area(unite(rects[i], rects[j])) - area(rects[i]) - area(rects[j]);
              best < 0 || grow < best)
            best = grow, bi = i, bj = j;
      rects[bi] = unite(rects[bi], rects[bj]);
      rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
      merged = true;
    }
  }
}

void mark_item(TileMask& mask, const DrawBatch& batch, const DrawItem& item) {
  for (int t = 0; t < item.index_count / 3; ++t) {
    SDL_FPoint p[3];
    batch.triangle(item, t, p);
    mask.mark(p[0], p[1], p[2]);
  }
}

}  // namespace

Damage DamageFinder::find(const DrawBatch& before, const DrawBatch& now, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // Pieces of both frames are paired in draw order: each piece of the new frame takes the first piece
  // of the old one after the last paired that draws the same. Outside what the unpaired pieces touch,
  // both frames paint the same pieces in the same order: the same pixels.
  const std::vector<DrawItem>& old_items = before.items();
  struct Places {
    std::vector<std::size_t> at;  // the old pieces that draw it, in draw order
    std::size_t next = 0;         // the first of them not yet passed
  };
  std::unordered_map<std::uint64_t, Places> where;
  where.reserve(old_items.size());
  for (std::size_t i = 0; i < old_items.size(); ++i) where[old_items[i].hash].at.push_back(i);
  std::vector<bool> paired(old_items.size(), false);
  TileMask mask(width, height);
  bool any = false;
  std::size_t after = 0;  // old pieces before this one can no longer be paired
  for (const DrawItem& item : now.items()) {
    auto it = where.find(item.hash);
    bool found = false;
    if (it != where.end()) {
      const std::vector<std::size_t>& list = it->second.at;
      std::size_t& k = it->second.next;
      while (k < list.size() && list[k] < after) ++k;
      if (k < list.size()) {
        paired[list[k]] = true;
        after = list[k] + 1;
        ++k;
        found = true;
      }
    }
    if (!found) {
      mark_item(mask, now, item);
      any = true;
    }
  }
  for (std::size_t i = 0; i < old_items.size(); ++i)
    if (!paired[i]) {
      mark_item(mask, before, old_items[i]);
      any = true;
    }
  Damage d;
  if (!any) return d;
  d.rects = mask.rects();
  merge(d.rects);
  long long covered = 0;
  for (const SDL_Rect& r : d.rects) covered += area(r);
  if (static_cast<double>(covered) > kFullShare * width * height) return Damage::everything();
  return d;
}

}  // namespace engine
