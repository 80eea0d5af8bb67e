// The scene camera: orthographic, centred on its object. Its size is half the visible height, so
// the default shows 10 world units of height and as much width as the window's aspect ratio gives.
#pragma once

#include "platform/input/input.hpp"
#include "platform/object/behaviour.hpp"

namespace engine {

inline constexpr Color kDefaultBackground{0.11f, 0.12f, 0.15f, 1};

class Camera : public Behaviour {
 public:
  float orthographic_size = 5;
  Color background = kDefaultBackground;

  // The first active, enabled camera of the scene, or null.
  static Camera* main(const World& world);

  // Screen pixels (origin top-left) <-> world units through this camera and the window's size.
  Vec2 screen_to_world(Vec2 screen) const { return viewport().screen_to_world(screen); }
  Vec2 world_to_screen(Vec2 world) const { return viewport().world_to_screen(world); }
  // The pointer's viewport with this camera's centre and size.
  Viewport viewport() const;
  // Copies this camera's centre and size into `v`, keeping its pixel size.
  void apply_to(Viewport& v) const;

  void on_created() override { sync(); }
  void on_start() override { sync(); }
  void on_frame() override { sync(); }

 private:
  void sync();
};

// Puts the main camera (if any) into the pointer's viewport.
void sync_viewport_to_camera(World& world);

}  // namespace engine
