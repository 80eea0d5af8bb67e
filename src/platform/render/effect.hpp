// Short-lived effects (flash, puff, splash, debris, smoke): the object's sprites fade and grow over a
// lifetime, optionally with a few particles thrown out from where the effect started; then the object is
// destroyed. Runs on scaled time, so a paused game freezes its effects.
//
// Effects are spawned with 3D tilts (−90 or −45 degrees about x); their sprites, and those of their
// descendants, are drawn face-on all the same. A tilt that turns the local +z axis into the screen's
// plane aims the particles instead: (−90, 0, 0) throws them straight up.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/drawable.hpp"
#include "platform/render/sprite.hpp"

namespace engine {

class SpriteRenderer;

class Effect : public Drawable {
 public:
  float lifetime = 0.5f;  // seconds, counted from the end of `delay`
  bool fade = true;       // the object's sprite renderers fade to transparent
  float grow = 1;         // scale at the end, as a multiple of the scale at the start
  float grow_time = 0;    // seconds the growing takes, then the scale holds; 0: the whole lifetime
  int particles = 0;
  Sprite particle_sprite;        // none: squares of particle_color
  float particle_size = 0.15f;   // world units
  float particle_size_end = -1;  // world units at the end of life; below 0: particle_size
  float particle_spin = 0;       // degrees per second; each particle turns its own way
  float particle_drag = 0;       // per second: the speed falls as e^(-drag * t)
  Vec2 particle_speed{1, 3};     // world units per second, lowest and highest
  float direction = 90;          // degrees; 90 throws upwards
  float spread = 360;            // degrees around `direction`
  float gravity = 0;             // world units per second squared, along y
  Color particle_color = Color::white();
  // Seconds before the particles appear and the sprites start growing and fading; the object's sprites
  // stay hidden until then.
  float delay = 0;

  // A tilted local +z axis whose projection is longer than this aims the particles.
  static constexpr float kAimingTilt = 0.3f;

  // Seconds since the start, the delay included.
  float age() const { return age_; }
  std::vector<Vec2> particle_positions() const {
    std::vector<Vec2> out;
    for (const Particle& p : particles_) out.push_back(p.position);
    return out;
  }
  // Each particle's quad angle, degrees.
  std::vector<float> particle_angles() const {
    std::vector<float> out;
    for (const Particle& p : particles_) out.push_back(p.angle);
    return out;
  }
  // Degrees: the direction the particles are thrown around.
  float aim() const;
  // World units: the particles' present size.
  float current_particle_size() const;

  void on_start() override;
  void on_frame() override;
  void draw(RenderContext& ctx) override;

 private:
  struct Particle {
    Vec2 position, velocity;
    float angle = 0, spin = 0;  // degrees, degrees per second
  };
  // 0..1 through the lifetime after the delay.
  float progress() const;

  float age_ = 0;
  bool shown_ = true;
  Vec3 start_scale_{1, 1, 1};
  std::vector<std::pair<Ref<SpriteRenderer>, float>> faded_;  // renderer, its alpha at the start
  std::vector<Particle> particles_;
};

}  // namespace engine
