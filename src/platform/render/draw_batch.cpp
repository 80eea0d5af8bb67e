#include "platform/render/draw_batch.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

SDL_Color to_sdl_color(Color c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

void DrawBatch::clear() {
  vertices_.clear();
  indices_.clear();
  runs_.clear();
}

void DrawBatch::add(const TextureView& view, const SDL_Vertex* vertices, int vertex_count, const int* indices,
                    int index_count) {
  if (vertex_count <= 0 || index_count <= 0) return;
  SDL_Texture* texture = view.texture;
  bool opaque = view.opaque && std::all_of(vertices, vertices + vertex_count,
                                           [](const SDL_Vertex& v) { return v.color.a == 255; });
  if (runs_.empty() || runs_.back().texture != texture || runs_.back().opaque != opaque)
    runs_.push_back({texture, static_cast<int>(vertices_.size()), 0, static_cast<int>(indices_.size()), 0,
                     view.opaque, opaque});
  Run& run = runs_.back();
  // Indices are relative to the run's first vertex: each run is handed to SDL on its own.
  int base = static_cast<int>(vertices_.size()) - run.first_vertex;
  for (int i = 0; i < vertex_count; ++i) {
    SDL_Vertex v = vertices[i];
    Vec2 t = view.map({v.tex_coord.x, v.tex_coord.y});
    v.tex_coord = {t.x, t.y};
    vertices_.push_back(v);
  }
  for (int i = 0; i < index_count; ++i) indices_.push_back(base + indices[i]);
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

bool DrawBatch::same_as(const DrawBatch& other) const {
  auto same_vertex = [](const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
           a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
  };
  return runs_ == other.runs_ && indices_ == other.indices_ &&
         std::equal(vertices_.begin(), vertices_.end(), other.vertices_.begin(), other.vertices_.end(),
                    same_vertex);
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
