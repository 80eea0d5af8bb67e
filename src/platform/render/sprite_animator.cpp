#include "platform/render/sprite_animator.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace engine {

ZB_REGISTER(SpriteAnimator) {
  f.field("frames", &SpriteAnimator::frames);
  f.field("fps", &SpriteAnimator::fps);
  f.field("loop", &SpriteAnimator::loop);
  f.field("startFrame", &SpriteAnimator::start_frame);
}

namespace {
int frame_from_position(Vec3 at, int count) {
  std::uint64_t h =
      (std::uint64_t{std::bit_cast<std::uint32_t>(at.x)} << 32) ^ std::bit_cast<std::uint32_t>(at.y);
  // splitmix64's finaliser: neighbouring positions land on unrelated frames.
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return static_cast<int>(h % static_cast<std::uint64_t>(count));
}
}  // namespace

void SpriteAnimator::on_start() {
  elapsed_ = 0;
  int n = static_cast<int>(frames.size());
  if (n == 0) return;
  if (start_frame == kFromPosition)
    first_ = frame_from_position(transform().position(), n);
  else
    first_ = std::clamp(start_frame, 0, n - 1);
  show();
}

void SpriteAnimator::on_frame() {
  elapsed_ += world().clock().delta_time();
  show();
}

void SpriteAnimator::show() {
  int n = static_cast<int>(frames.size());
  if (n == 0) {
    current_ = -1;
    return;
  }
  // The small allowance lets a frame that falls due exactly on a frame boundary (0.1 s at 10 fps after
  // six 1/60 s frames) show on that frame rather than one later, whatever the rounding.
  long long steps = fps > 0 ? static_cast<long long>(std::floor(elapsed_ * fps + 1e-4)) : 0;
  long long i = first_ + steps;
  current_ = static_cast<int>(loop ? i % n : std::min<long long>(i, n - 1));
  if (!renderer_) renderer_ = Ref<SpriteRenderer>(game_object().get_component<SpriteRenderer>());
  if (renderer_ && !(renderer_->sprite == frames[static_cast<std::size_t>(current_)]))
    renderer_->sprite = frames[static_cast<std::size_t>(current_)];
}

}  // namespace engine
