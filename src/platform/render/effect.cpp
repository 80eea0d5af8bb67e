/*
 * Plays a timed effect by changing its object's sprites and moving its own particles. Starting
 * records the original scale and alphas, schedules the object's destruction and creates the
 * particles. Each frame then advances the age, from which growth and fading are computed afresh,
 * while particle positions are integrated step by step. Drawing only reads that state, so it can
 * be repeated without advancing the effect.
 */
#include "platform/render/effect.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/data/type_registry.hpp"
#include "platform/math/scatter.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace engine {

ZB_REGISTER(Effect) {
  f.field("lifetime", &Effect::lifetime);
  f.field("fade", &Effect::fade);
  f.field("grow", &Effect::grow);
  f.field("growTime", &Effect::grow_time);
  f.field("particles", &Effect::particles);
  f.field("particleSprite", &Effect::particle_sprite);
  f.field("particleSize", &Effect::particle_size);
  f.field("particleSizeEnd", &Effect::particle_size_end);
  f.field("particleSpin", &Effect::particle_spin);
  f.field("particleDrag", &Effect::particle_drag);
  f.field("particleSpeed", &Effect::particle_speed);
  f.field("direction", &Effect::direction);
  f.field("spread", &Effect::spread);
  f.field("gravity", &Effect::gravity);
  f.field("particleColor", &Effect::particle_color);
  f.field("delay", &Effect::delay);
  f.field("order", &Effect::sorting_order);
}

float Effect::aim() const {
  Vec2 z = transform().rotation().rotate({0, 0, 1}).xy();
  // Tilted by -90 degrees about x, local +z projects to (0, 1), which gives 90 degrees. An
  // untilted object projects to almost nothing and has no usable angle, so the field decides.
  if (z.length() > kAimingTilt) return std::atan2(z.y, z.x) * kRadToDeg;
  return direction;
}

float Effect::progress() const {
  // With a delay of 1 and a lifetime of 2, an age of 1.5 gives 0.25. During the delay the result
  // stays at 0, and a lifetime of 0 or less counts as finished, which also avoids the division.
  float live = age_ - std::max(0.0f, delay);
  return lifetime > 0 ? std::clamp(live / lifetime, 0.0f, 1.0f) : 1.0f;
}

float Effect::current_particle_size() const {
  float end = particle_size_end < 0 ? particle_size : particle_size_end;
  return lerp(particle_size, end, progress());
}

// Started before its first frame rather than at creation, so that code that adds an effect can set
// its fields first.
void Effect::on_start() {
  // Growth multiplies this saved scale every frame; multiplying the current scale instead would
  // compound.
  start_scale_ = transform().local_scale();
  faded_.clear();
  // Only renderers on the object itself are hidden and faded. Those found in the children below
  // are just turned to the camera.
  for (auto* r : game_object().get_components<SpriteRenderer>())
    faded_.emplace_back(Ref<SpriteRenderer>(r), r->color.a);
  // Inactive children too: an effect may show a part of itself later.
  std::vector<SpriteRenderer*> all;
  game_object().get_components_in_children(all, true);
  for (SpriteRenderer* r : all) r->face_camera = true;
  shown_ = delay <= 0;
  if (!shown_)
    for (auto& [r, alpha] : faded_) r->color.a = 0;
  // Negative times count as 0 here, so neither value can shorten the other's share of the object's
  // life.
  world().destroy(game_object(), std::max(0.0f, delay) + std::max(0.0f, lifetime));

  Vec2 at = transform().position().xy();
  // The seed depends on the position's exact bits and the frame number, so the same start in the
  // same frame throws the same particles.
  std::uint64_t seed = (std::uint64_t{std::bit_cast<std::uint32_t>(at.x)} << 32) ^
                       std::bit_cast<std::uint32_t>(at.y) ^
                       (static_cast<std::uint64_t>(world().clock().frame()) * 0x100000001B3ull);
  Scatter rng(seed);
  // Spins draw from a stream of their own, so that turning particles fly where still ones would.
  Scatter turn(seed ^ 0xD1B54A32D192ED03ull);
  float base = aim();
  particles_.clear();
  for (int i = 0; i < particles; ++i) {
    // The angle is drawn before the speed for each particle; another draw from this stream would
    // shift all later ones. With base 90 and spread 60, a draw of 0.25 gives 75 degrees.
    float angle = (base + (rng.next() - 0.5f) * spread) * kDegToRad;
    float speed = lerp(particle_speed.x, particle_speed.y, rng.next());
    Particle p{at, Vec2{std::cos(angle), std::sin(angle)} * speed};
    if (particle_spin != 0) {
      p.angle = turn.next() * 360;
      p.spin = turn.next() < 0.5f ? -particle_spin : particle_spin;
    }
    particles_.push_back(p);
  }
}

void Effect::on_frame() {
  float dt = world().clock().delta_time();
  age_ += dt;
  if (age_ < delay) return;
  if (!shown_) {
    shown_ = true;
    // With fading on, the fade step below sets the alphas in this same frame, so they need
    // restoring here only when it is off.
    if (!fade)
      for (auto& [r, alpha] : faded_)
        if (r) r->color.a = alpha;
  }
  float t = progress();
  if (grow != 1) {
    // With grow 3 and a grow time of 0.5, the scale is twice the original 0.25 seconds after the
    // delay, and holds at three times from 0.5 on.
    float g = grow_time > 0 ? std::clamp((age_ - delay) / grow_time, 0.0f, 1.0f) : t;
    transform().set_local_scale(start_scale_ * lerp(1.0f, grow, g));
  }
  if (fade)
    for (auto& [r, alpha] : faded_)
      if (r) r->color.a = alpha * (1 - t);
  // The frame the delay runs out in moves the particles only for the part of it after the delay.
  float step = std::min(dt, age_ - std::max(0.0f, delay));
  // An exponential makes the drag independent of the frame rate: two half steps multiply to the
  // same factor as one whole step.
  float keep = particle_drag > 0 ? std::exp(-particle_drag * step) : 1.0f;
  for (Particle& p : particles_) {
    // Velocity is updated before position, so the new speed already counts in this step.
    p.velocity.y += gravity * step;
    if (particle_drag > 0) p.velocity *= keep;
    p.position += p.velocity * step;
    p.angle += p.spin * step;
  }
}

void Effect::draw(RenderContext& ctx) {
  if (particles_.empty() || age_ < delay) return;
  float t = progress();
  Color c = particle_color;
  if (fade) c.a *= 1 - t;
  if (c.a <= 0) return;
  float ppu = ctx.view.pixels_per_unit();
  float size = current_particle_size();
  if (size <= 0) return;
  float half = size * 0.5f;
  TextureView tex = particle_sprite ? ctx.textures.sprite(particle_sprite, size * ppu) : ctx.textures.white();
  SDL_Color col = to_sdl_color(c);
  // Top-left first with y pointing up, to match the image corners the quad call assumes.
  static const Vec2 kCorners[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  for (const Particle& p : particles_) {
    Vec2 q[4];
    if (p.angle == 0) {
      for (int i = 0; i < 4; ++i) q[i] = ctx.view.world_to_screen(p.position + kCorners[i] * half);
    } else {
      // Half the size is folded into the sine and cosine, so each corner is turned and scaled at
      // once. At 90 degrees and a half size of 0.1, corner (-1, 1) lands at (-0.1, -0.1).
      float co = std::cos(p.angle * kDegToRad) * half, si = std::sin(p.angle * kDegToRad) * half;
      for (int i = 0; i < 4; ++i) {
        Vec2 k = kCorners[i];
        q[i] = ctx.view.world_to_screen(p.position + Vec2{k.x * co - k.y * si, k.x * si + k.y * co});
      }
    }
    ctx.batch.quad(tex, q, col);
  }
}

}  // namespace engine
