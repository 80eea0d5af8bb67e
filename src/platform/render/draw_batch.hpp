// One frame's triangles, grouped into runs of the same texture in draw order. Each run is one
// SDL_RenderGeometry call. The frame stays recorded after it was shown, so it can be drawn again
// into an image (screenshots).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/render/damage.hpp"
#include "platform/render/texture_atlas.hpp"

namespace engine {

SDL_Color to_sdl_color(Color c);

class DrawBatch {
 public:
  void clear();
  // Triangles with indices into `vertices`; positions in output pixels, texture coordinates 0..1
  // across the image that `view` shows.
  void add(const TextureView& view, const SDL_Vertex* vertices, int vertex_count, const int* indices,
           int index_count);
  // A quad with corners p[0..3] in order around its edge and image coordinates uv[0..3].
  void quad(const TextureView& view, const Vec2 (&p)[4], const Vec2 (&uv)[4], SDL_Color color);
  // The same with the whole image, top-left corner first.
  void quad(const TextureView& view, const Vec2 (&p)[4], SDL_Color color);
  void submit(SDL_Renderer* renderer) const;
  // Draws only what falls inside `rects` (which must not overlap), its triangles cut at their edges.
  void submit(SDL_Renderer* renderer, const std::vector<SDL_Rect>& rects) const;
  // The corners of triangle `t` of a piece of this batch.
  void triangle(const DrawItem& item, int t, SDL_FPoint (&out)[3]) const;

  std::size_t draw_calls() const { return runs_.size(); }
  std::size_t triangle_count() const { return indices_.size() / 3; }
  // The frame's pieces, one for each add() or quad(), in draw order.
  const std::vector<DrawItem>& items() const { return items_; }

 private:
  struct Run {
    SDL_Texture* texture;
    int first_vertex, vertex_count, first_index, index_count;
    // An opaque texture of its own (TextureView::opaque), and whether this run draws it at full
    // alpha only: then without blending, which a software rasteriser pays for on every pixel covered.
    bool opaque_texture, opaque;
  };
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<Run> runs_;
  std::vector<DrawItem> items_;
  // Corner k of triangle t of a piece.
  const SDL_Vertex& corner(const DrawItem& item, int t, int k) const;
};

}  // namespace engine
