/*
 * Records a frame's triangles into shared vertex and index arrays, then replays them to SDL. add()
 * is the one way in: it extends the last run or opens a new one, and leaves a DrawItem carrying a
 * hash of what the piece draws. Both submit() overloads walk the runs in recorded order, so later
 * pieces land on top of earlier ones. One passes the arrays on as they are; the other rebuilds
 * each run from triangles clipped to rectangles.
 */
#include "platform/render/draw_batch.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/raster_cache.hpp"

namespace engine {

SDL_Color to_sdl_color(Color c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Runs and items are offsets into the other arrays, so all four must be emptied together.
void DrawBatch::clear() {
  vertices_.clear();
  indices_.clear();
  runs_.clear();
  items_.clear();
}

void DrawBatch::add(const TextureView& view, const SDL_Vertex* vertices, int vertex_count, const int* indices,
                    int index_count) {
  // Returning before a run is opened keeps every recorded run non-empty.
  if (vertex_count <= 0 || index_count <= 0) return;
  SDL_Texture* texture = view.texture;
  // A single vertex with alpha 254 is enough to make the whole piece blended.
  bool opaque = view.opaque && std::all_of(vertices, vertices + vertex_count,
                                           [](const SDL_Vertex& v) { return v.color.a == 255; });
  // Only the last run is a candidate: textures A, B, A make three runs, because joining the two A
  // pieces would change what covers what.
  if (runs_.empty() || runs_.back().texture != texture || runs_.back().opaque != opaque)
    runs_.push_back({texture, static_cast<int>(vertices_.size()), 0, static_cast<int>(indices_.size()), 0,
                     view.opaque, opaque});
  Run& run = runs_.back();
  // Indices are relative to the run's first vertex: each run is handed to SDL on its own.
  int base = static_cast<int>(vertices_.size()) - run.first_vertex;
  const std::size_t first = vertices_.size();
  for (int i = 0; i < vertex_count; ++i) {
    SDL_Vertex v = vertices[i];
    Vec2 t = view.map({v.tex_coord.x, v.tex_coord.y});
    v.tex_coord = {t.x, t.y};
    vertices_.push_back(v);
  }
  // first_index counts from the start of the whole index array, not of the run, and must be taken
  // before this piece's indices are appended.
  DrawItem item{0, static_cast<int>(runs_.size()) - 1, static_cast<int>(indices_.size()), index_count};
  // The second quad of a run has base 4, so its 0, 1, 2, 0, 2, 3 is stored as 4, 5, 6, 4, 6, 7.
  for (int i = 0; i < index_count; ++i) indices_.push_back(base + indices[i]);
  // What the piece draws: its texture and how it is blended, its vertices as they reach the renderer,
  // its triangles.
  static_assert(sizeof(SDL_Vertex) == 20, "vertices are hashed as plain bytes");
  // The pointer is taken after the appends, which may have moved the storage. Vertices are hashed
  // with mapped texture coordinates, but indices as the caller gave them, so the hash does not
  // depend on the piece's place in its run.
  std::uint64_t h = RasterCache::hash_bytes(vertices_.data() + first, sizeof(SDL_Vertex) * vertex_count);
  h = h * 0x9E3779B97F4A7C15ull ^ RasterCache::hash_bytes(indices, sizeof(int) * index_count);
  // The texture enters by address, so hashes compare only within one process.
  item.hash = h * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<std::uintptr_t>(texture) ^ (opaque ? 1u : 0u);
  items_.push_back(item);
  run.vertex_count += vertex_count;
  run.index_count += index_count;
}

void DrawBatch::quad(const TextureView& view, const Vec2 (&p)[4], const Vec2 (&uv)[4], SDL_Color color) {
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {{p[i].x, p[i].y}, color, {uv[i].x, uv[i].y}};
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  add(view, v, 4, kIndices, 6);
}

void DrawBatch::quad(const TextureView& view, const Vec2 (&p)[4], SDL_Color color) {
  static const Vec2 kWhole[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  quad(view, p, kWhole, color);
}

// Two offsets meet here: the item's index position is absolute, while the value stored there is
// relative to its run's first vertex. The reference lasts until the batch next changes.
const SDL_Vertex& DrawBatch::corner(const DrawItem& item, int t, int k) const {
  const Run& run = runs_[static_cast<std::size_t>(item.run)];
  return vertices_[static_cast<std::size_t>(
      run.first_vertex + indices_[static_cast<std::size_t>(item.first_index + 3 * t + k)])];
}

void DrawBatch::triangle(const DrawItem& item, int t, SDL_FPoint (&out)[3]) const {
  for (int k = 0; k < 3; ++k) out[k] = corner(item, t, k).position;
}

namespace {

// A vertex with its colour in floats, so that a clipped corner takes the colour between its ends.
struct ClipVertex {
  float x, y, r, g, b, a, u, v;
};

// Colours stay on the 0..255 scale, so a corner that is never cut gets its exact bytes back from
// to_sdl().
ClipVertex to_clip(const SDL_Vertex& s) {
  return {s.position.x,
          s.position.y,
          static_cast<float>(s.color.r),
          static_cast<float>(s.color.g),
          static_cast<float>(s.color.b),
          static_cast<float>(s.color.a),
          s.tex_coord.x,
          s.tex_coord.y};
}

SDL_Vertex to_sdl(const ClipVertex& c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
  return {{c.x, c.y}, {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}, {c.u, c.v}};
}

ClipVertex between(const ClipVertex& p, const ClipVertex& q, float t) {
  return {lerp(p.x, q.x, t), lerp(p.y, q.y, t), lerp(p.r, q.r, t), lerp(p.g, q.g, t),
          lerp(p.b, q.b, t), lerp(p.a, q.a, t), lerp(p.u, q.u, t), lerp(p.v, q.v, t)};
}

// The part of a convex polygon on one side of an axis-aligned line: `keep(v)` >= 0 inside. Every value
// between two corners is linear along the edge, so a cut corner has what the triangle had there.
template <class Keep>
void cut(std::vector<ClipVertex>& poly, std::vector<ClipVertex>& scratch, Keep keep) {
  scratch.clear();
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const ClipVertex& p = poly[i];
    const ClipVertex& q = poly[(i + 1) % poly.size()];
    const float kp = keep(p), kq = keep(q);
    if (kp >= 0) scratch.push_back(p);
    // The signs differ here, so the divisor cannot be zero. With kp = 3 and kq = -1 the cut lies
    // 3/4 of the way from p to q.
    if ((kp >= 0) != (kq >= 0)) scratch.push_back(between(p, q, kp / (kp - kq)));
  }
  poly.swap(scratch);
}

}  // namespace

void DrawBatch::submit(SDL_Renderer* renderer, const std::vector<SDL_Rect>& rects) const {
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  std::vector<ClipVertex> poly, scratch;
  std::size_t item = 0;
  for (std::size_t ri = 0; ri < runs_.size(); ++ri) {
    const Run& r = runs_[ri];
    verts.clear();
    idx.clear();
    // Items were recorded in run order, so one cursor carried across the runs visits each item
    // once.
    for (; item < items_.size() && items_[item].run == static_cast<int>(ri); ++item) {
      const DrawItem& it = items_[item];
      for (int t = 0; t < it.index_count / 3; ++t) {
        const SDL_Vertex& a = corner(it, t, 0);
        const SDL_Vertex& b = corner(it, t, 1);
        const SDL_Vertex& c3 = corner(it, t, 2);
        const float x0 = std::min({a.position.x, b.position.x, c3.position.x});
        const float x1 = std::max({a.position.x, b.position.x, c3.position.x});
        const float y0 = std::min({a.position.y, b.position.y, c3.position.y});
        const float y1 = std::max({a.position.y, b.position.y, c3.position.y});
        for (const SDL_Rect& c : rects) {
          const float cx0 = static_cast<float>(c.x), cx1 = static_cast<float>(c.x + c.w);
          const float cy0 = static_cast<float>(c.y), cy1 = static_cast<float>(c.y + c.h);
          // Merely touching an edge counts as outside, as no area is shared.
          if (x1 <= cx0 || x0 >= cx1 || y1 <= cy0 || y0 >= cy1) continue;
          poly = {to_clip(a), to_clip(b), to_clip(c3)};
          // Cut only where the triangle crosses the rectangle's edge: one wholly inside stays as it is.
          if (x0 < cx0) cut(poly, scratch, [&](const ClipVertex& v) { return v.x - cx0; });
          if (x1 > cx1) cut(poly, scratch, [&](const ClipVertex& v) { return cx1 - v.x; });
          if (y0 < cy0) cut(poly, scratch, [&](const ClipVertex& v) { return v.y - cy0; });
          if (y1 > cy1) cut(poly, scratch, [&](const ClipVertex& v) { return cy1 - v.y; });
          // Overlapping bounding boxes do not prove that the triangle itself reaches the
          // rectangle, so the cuts may leave nothing.
          if (poly.size() < 3) continue;
          const int base = static_cast<int>(verts.size());
          for (const ClipVertex& v : poly) verts.push_back(to_sdl(v));
          // The clipped polygon is convex, so a fan from its first corner fills it: five corners
          // give (0,1,2), (0,2,3) and (0,3,4).
          for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k)
            idx.insert(idx.end(), {base, base + k, base + k + 1});
        }
      }
    }
    if (idx.empty()) continue;
    // The blend mode belongs to the texture, and another run may have left it different, so it is
    // set for each such run.
    if (r.opaque_texture)
      SDL_SetTextureBlendMode(r.texture, r.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer, r.texture, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
  }
}

void DrawBatch::submit(SDL_Renderer* renderer) const {
  for (const Run& r : runs_) {
    // Only the texture cache's own opaque images change mode; every other texture keeps its own.
    if (r.opaque_texture)
      SDL_SetTextureBlendMode(r.texture, r.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer, r.texture, vertices_.data() + r.first_vertex, r.vertex_count,
                       indices_.data() + r.first_index, r.index_count);
  }
}

}  // namespace engine
