// A crackling electric bolt from the object to `to` (a point in the object's space), or, with a
// `radius`, a few short bolts flickering around the object within it (a flying tesla charge). The
// zig-zag is laid out afresh `rate` times a second of scaled time from a generator seeded by the
// object's position and the frame number, so headless runs repeat exactly; between re-jitters the bolt
// follows the object. Everything scales with the object's world transform; a glow wider than the
// core is drawn under it.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/render/drawable.hpp"

namespace engine {

class ElectricArc : public Drawable {
 public:
  Vec2 to{1, 0};
  float radius = 0;      // above 0: bolts around the object instead of one to `to`
  int bolts = 3;         // with a radius
  int segments = 8;      // per bolt
  float jitter = 0.12f;  // world units (at scale 1) a kink moves off the straight line, at most
  float width = 0.05f;   // world units
  Color color{0x7f / 255.0f, 0xe3 / 255.0f, 1, 1};
  Color glow_color{0x3a / 255.0f, 0x8f / 255.0f, 0xe0 / 255.0f, 0x80 / 255.0f};
  float rate = 20;  // re-jitters per second; 0 keeps the first shape

  static constexpr float kGlowWidth = 3;  // times `width`

  // The bolts' points in world units, each bolt segments + 1 long, one after another.
  std::vector<Vec2> world_points() const;
  int bolt_count() const { return radius > 0 ? std::max(bolts, 0) : 1; }
  // How many times the shape was laid out so far.
  std::int64_t generation() const { return generation_; }

  // Lays out the strips for `view` into vertices() and indices(); draw() hands them to the batch.
  void build(const Viewport& view);
  const std::vector<SDL_Vertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }

  void on_start() override;
  void on_frame() override;
  void draw(RenderContext& ctx) override;

 private:
  // A bolt's ends in the object's space; kinks_ holds, per point, how far off the line it bends (-1..1).
  struct Bolt {
    Vec2 from, to;
  };
  void rejitter();
  int points_per_bolt() const { return std::max(segments, 1) + 1; }
  // World point `k` of bolt `b`.
  Vec2 point(int b, int k) const;
  void strip(const Viewport& view, int b, float half_width, SDL_Color c);

  std::vector<Bolt> shape_;
  std::vector<float> kinks_;
  double elapsed_ = 0;
  std::int64_t step_ = -1;  // re-jitter step the shape belongs to
  std::int64_t generation_ = 0;
  std::vector<Vec2> line_;  // one bolt's world points while building
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
