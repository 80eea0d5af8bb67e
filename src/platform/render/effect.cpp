#include "platform/render/effect.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/data/type_registry.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace engine {

ZB_REGISTER(Effect) {
  f.field("lifetime", &Effect::lifetime);
  f.field("fade", &Effect::fade);
  f.field("grow", &Effect::grow);
  f.field("particles", &Effect::particles);
  f.field("particleSprite", &Effect::particle_sprite);
  f.field("particleSize", &Effect::particle_size);
  f.field("particleSpeed", &Effect::particle_speed);
  f.field("direction", &Effect::direction);
  f.field("spread", &Effect::spread);
  f.field("gravity", &Effect::gravity);
  f.field("particleColor", &Effect::particle_color);
  f.field("order", &Effect::sorting_order);
}

namespace {
// Seeded from where and when the effect starts, so a headless replay throws the same particles.
class Scatter {
 public:
  explicit Scatter(std::uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  float next() {  // 0..1
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return static_cast<float>(s_ >> 40) / static_cast<float>(1ull << 24);
  }

 private:
  std::uint64_t s_;
};
}  // namespace

// Started before its first frame rather than at creation, so that code that adds an effect can set
// its fields first.
void Effect::on_start() {
  start_scale_ = transform().local_scale();
  faded_.clear();
  for (auto* r : game_object().get_components<SpriteRenderer>())
    faded_.emplace_back(Ref<SpriteRenderer>(r), r->color.a);
  world().destroy(game_object(), std::max(0.0f, lifetime));
  Vec2 at = transform().position().xy();
  std::uint64_t seed = (std::uint64_t{std::bit_cast<std::uint32_t>(at.x)} << 32) ^
                       std::bit_cast<std::uint32_t>(at.y) ^
                       (static_cast<std::uint64_t>(world().clock().frame()) * 0x100000001B3ull);
  Scatter rng(seed);
  particles_.clear();
  for (int i = 0; i < particles; ++i) {
    float angle = (direction + (rng.next() - 0.5f) * spread) * kDegToRad;
    float speed = lerp(particle_speed.x, particle_speed.y, rng.next());
    particles_.push_back({at, Vec2{std::cos(angle), std::sin(angle)} * speed});
  }
}

void Effect::on_frame() {
  float dt = world().clock().delta_time();
  age_ += dt;
  float t = lifetime > 0 ? std::clamp(age_ / lifetime, 0.0f, 1.0f) : 1.0f;
  if (grow != 1) transform().set_local_scale(start_scale_ * lerp(1.0f, grow, t));
  if (fade)
    for (auto& [r, alpha] : faded_)
      if (r) r->color.a = alpha * (1 - t);
  for (Particle& p : particles_) {
    p.velocity.y += gravity * dt;
    p.position += p.velocity * dt;
  }
}

void Effect::draw(RenderContext& ctx) {
  if (particles_.empty()) return;
  float t = lifetime > 0 ? std::clamp(age_ / lifetime, 0.0f, 1.0f) : 1.0f;
  Color c = particle_color;
  if (fade) c.a *= 1 - t;
  if (c.a <= 0) return;
  float ppu = ctx.view.pixels_per_unit();
  float half = particle_size * 0.5f;
  TextureView tex =
      particle_sprite ? ctx.textures.sprite(particle_sprite, particle_size * ppu) : ctx.textures.white();
  SDL_Color col = to_sdl_color(c);
  for (const Particle& p : particles_) {
    Vec2 q[4] = {ctx.to_screen(Vec3(p.position + Vec2{-half, half})),
                 ctx.to_screen(Vec3(p.position + Vec2{half, half})),
                 ctx.to_screen(Vec3(p.position + Vec2{half, -half})),
                 ctx.to_screen(Vec3(p.position + Vec2{-half, -half}))};
    ctx.batch.quad(tex, q, col);
  }
}

}  // namespace engine
