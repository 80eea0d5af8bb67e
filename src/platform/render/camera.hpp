// The scene camera: orthographic, centred on its object. Its size is half the height the scene is
// designed for: the default shows 10 world units of height on a window of the design's shape (16:9)
// and wider, and as much width as the window's aspect ratio gives. A narrower window (4:3, portrait)
// still shows the design's whole width, 2 x size x fitAspect, and sees more height above and below.
#pragma once

#include "platform/input/input.hpp"
#include "platform/object/behaviour.hpp"

namespace engine {

inline constexpr Color kDefaultBackground{0.11f, 0.12f, 0.15f, 1};

class Camera : public Behaviour {
 public:
  float orthographic_size = 5;
  float fit_aspect = 16.0f / 9.0f;  // the design's shape, width over height; 0: never zoom out
  Color background = kDefaultBackground;

  // Half the height the window shows now: the size, or more on a window narrower than the design.
  // Known from the scene's creation on (the window is open before a scene loads), so a background
  // can size itself to cover the view when it is created.
  float effective_size() const { return viewport().half_height(); }
  // Width and height in world units that the window shows now.
  Vec2 visible_size() const { return viewport().visible_size(); }

  // The first active, enabled camera of the scene, or null.
  static Camera* main(const World& world);

  // Screen pixels (origin top-left) <-> world units through this camera and the window's size.
  // Neither includes the shake: a drag that goes on through a blast does not jump.
  Vec2 screen_to_world(Vec2 screen) const { return viewport().screen_to_world(screen); }
  Vec2 world_to_screen(Vec2 world) const { return viewport().world_to_screen(world); }
  // The pointer's viewport with this camera's centre and size.
  Viewport viewport() const;
  // Copies this camera's centre and size into `v`, keeping its pixel size.
  void apply_to(Viewport& v) const;

  // Shakes the picture of the world (not the camera's object, whose position game code reads): up to
  // `amplitude` world units on each axis, dying away to nothing over `seconds` of scaled time in a fixed
  // pattern. A shake asked for while one runs keeps whichever is the stronger now.
  void shake(float amplitude, float seconds);
  // How far the world is drawn moved by the shake now; zero when still.
  Vec2 shake_offset() const;
  bool shaking() const { return shake_time_ < shake_duration_; }

  void on_created() override { sync(); }
  void on_start() override { sync(); }
  void on_frame() override;

 private:
  void sync();
  float shake_strength() const;

  float shake_amplitude_ = 0;
  float shake_duration_ = 0;
  float shake_time_ = 0;
};

// Puts the main camera (if any) into the pointer's viewport.
void sync_viewport_to_camera(World& world);

// The viewport the world's drawables (those below the user interface's sorting order) are drawn
// through: `pointer` moved by the main camera's shake. The user interface stays still.
Viewport shaken_viewport(const World& world, const Viewport& pointer);

}  // namespace engine
