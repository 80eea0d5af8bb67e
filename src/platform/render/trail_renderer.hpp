// A fading, tapering strip behind a moving object (a bullet's streak). Each frame of scaled time it
// records where the object is; points older than `time` drop off. The strip runs from the object
// (start width and colour) back to the oldest point (end width and colour), by age: a point half its
// life old is drawn half-way between the two. Warmed up, it allocates nothing per frame.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/render/drawable.hpp"

namespace engine {

class TrailRenderer : public Drawable {
 public:
  float time = 0.15f;        // seconds a point lives
  float start_width = 0.1f;  // world units
  float end_width = 0;
  Color start_color = Color::white();
  Color end_color = {1, 1, 1, 0};
  float min_distance = 0.05f;  // world units the object moves before a new point is recorded

  struct Point {
    Vec2 position;
    double born;  // the trail's own clock, seconds
  };
  // Recorded points, oldest first; the object's present position comes after them when drawn.
  const std::vector<Point>& points() const { return points_; }
  // Forgets the trail (a teleport, a bullet taken from a pool).
  void clear() { points_.clear(); }

  // Lays out the strip for `view` into vertices() and indices(); draw() hands them to the batch.
  void build(const Viewport& view);
  const std::vector<SDL_Vertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }

  void on_start() override;
  void on_frame() override;
  void on_disabled() override { clear(); }
  void draw(RenderContext& ctx) override;

 private:
  void record();

  std::vector<Point> points_;
  double now_ = 0;
  std::vector<Vec2> strip_;  // this frame's centre line, newest first
  std::vector<float> ages_;  // 0..1 of `time`, per centre-line point
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
