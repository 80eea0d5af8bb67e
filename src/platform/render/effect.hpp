// Short-lived effects (flash, puff, splash): the object's sprites fade and grow over a lifetime,
// optionally with a few particles thrown out from where the effect started; then the object is
// destroyed. Runs on scaled time, so a paused game freezes its effects.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/drawable.hpp"
#include "platform/render/sprite.hpp"

namespace engine {

class SpriteRenderer;

class Effect : public Drawable {
 public:
  float lifetime = 0.5f;  // seconds
  bool fade = true;       // the object's sprite renderers fade to transparent
  float grow = 1;         // scale at the end, as a multiple of the scale at the start
  int particles = 0;
  Sprite particle_sprite;       // none: squares of particle_color
  float particle_size = 0.15f;  // world units
  Vec2 particle_speed{1, 3};    // world units per second, lowest and highest
  float direction = 90;         // degrees; 90 throws upwards
  float spread = 360;           // degrees around `direction`
  float gravity = 0;            // world units per second squared, along y
  Color particle_color = Color::white();

  float age() const { return age_; }
  std::vector<Vec2> particle_positions() const {
    std::vector<Vec2> out;
    for (const Particle& p : particles_) out.push_back(p.position);
    return out;
  }

  void on_start() override;
  void on_frame() override;
  void draw(RenderContext& ctx) override;

 private:
  struct Particle {
    Vec2 position, velocity;
  };
  float age_ = 0;
  Vec3 start_scale_{1, 1, 1};
  std::vector<std::pair<Ref<SpriteRenderer>, float>> faded_;  // renderer, its alpha at the start
  std::vector<Particle> particles_;
};

}  // namespace engine
