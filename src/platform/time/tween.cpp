/*
 * Animates objects by calling a pair of closures per tween: one captures the start state when the
 * delay ends, the other applies eased progress on each advance. The factory methods build these
 * closures on top of add(), and callers chain further settings on the returned reference.
 * Cancelled, orphaned and completed tweens are only marked finished; advance() erases them after
 * its loop, so callbacks can cancel or create tweens while it runs.
 */
#include "platform/time/tween.hpp"

#include <algorithm>
#include <cmath>

#include "platform/object/game_object.hpp"

namespace engine {

float apply_ease(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::OutExpo:
      // Without the test for 1 the curve would end at 1 - 2^-10, about 0.999, just short of the
      // target.
      return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      // Overshoots on purpose: the result climbs to about 1.1 near t = 0.58, then settles at 1, so
      // setters must accept values past the target.
      return 1 + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

// The tween lives on the heap, so the reference survives growth of the vector, but it dangles once
// advance() has erased the finished tween.
Tween& TweenRunner::add(GameObject& o, float duration) {
  auto t = std::make_unique<Tween>();
  t->target_ = Ref<GameObject>(o);
  t->duration_ = duration;
  tweens_.push_back(std::move(t));
  return *tweens_.back();
}

Tween& TweenRunner::move(GameObject& o, Vec3 to, float duration) {
  Tween& t = add(o, duration);
  // Both closures need the same start value, and it is known only when the delay ends, so they
  // share it through the heap.
  auto from = std::make_shared<Vec3>();
  Transform* tr = &o.transform();
  t.begin_ = [from, tr] { *from = tr->position(); };
  t.apply_ = [from, tr, to](float p) { tr->set_position(lerp(*from, to, p)); };
  return t;
}

Tween& TweenRunner::move_local(GameObject& o, Vec3 to, float duration) {
  Tween& t = add(o, duration);
  auto from = std::make_shared<Vec3>();
  Transform* tr = &o.transform();
  t.begin_ = [from, tr] { *from = tr->local_position(); };
  t.apply_ = [from, tr, to](float p) { tr->set_local_position(lerp(*from, to, p)); };
  return t;
}

Tween& TweenRunner::move_x(GameObject& o, float to, float duration) {
  Tween& t = add(o, duration);
  auto from = std::make_shared<float>();
  Transform* tr = &o.transform();
  t.begin_ = [from, tr] { *from = tr->position().x; };
  t.apply_ = [from, tr, to](float p) {
    // Reads the position afresh each time, so that y and z can be changed by other code while x is
    // tweened.
    Vec3 pos = tr->position();
    pos.x = lerp(*from, to, p);
    tr->set_position(pos);
  };
  return t;
}

Tween& TweenRunner::scale_to(GameObject& o, Vec3 to, float duration) {
  Tween& t = add(o, duration);
  auto from = std::make_shared<Vec3>();
  Transform* tr = &o.transform();
  t.begin_ = [from, tr] { *from = tr->local_scale(); };
  t.apply_ = [from, tr, to](float p) { tr->set_local_scale(lerp(*from, to, p)); };
  return t;
}

Tween& TweenRunner::scale_from(GameObject& o, Vec3 from_scale, float duration) {
  Tween& t = add(o, duration);
  auto to = std::make_shared<Vec3>();
  Transform* tr = &o.transform();
  // The present scale must be saved before it is overwritten, as it is the value to return to.
  t.begin_ = [to, tr, from_scale] {
    *to = tr->local_scale();
    tr->set_local_scale(from_scale);
  };
  t.apply_ = [to, tr, from_scale](float p) { tr->set_local_scale(lerp(from_scale, *to, p)); };
  return t;
}

Tween& TweenRunner::value(GameObject& o, float from, float to, float duration,
                          std::function<void(float)> set) {
  Tween& t = add(o, duration);
  // There is no begin step here: `from` is fixed at the call, even if a delay follows.
  t.apply_ = [from, to, set = std::move(set)](float p) { set(lerp(from, to, p)); };
  return t;
}

std::size_t TweenRunner::active() const {
  return std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->finished_; });
}

// The completion callback is not run for tweens cancelled here.
void TweenRunner::cancel_all(const GameObject& o) {
  for (auto& t : tweens_)
    if (t->target_.get() == &o) t->finished_ = true;
}

void TweenRunner::advance(float scaled_dt, float unscaled_dt) {
  // Index loop: a completion callback may start new tweens, which begin next frame.
  std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Tween& t = *tweens_[i];
    if (t.finished_) continue;
    // Tested before any closure runs, because the closures hold a raw pointer to the target's
    // transform.
    if (!t.target_) {
      t.finished_ = true;
      continue;
    }
    float dt = t.unscaled_ ? unscaled_dt : scaled_dt;
    if (t.delay_ > 0) {
      t.delay_ -= dt;
      if (t.delay_ > 1e-6f) continue;
      // Time left over from the delay goes into the motion: a delay of 0.05 with steps of 0.02
      // reaches -0.01 on the third, so the tween starts with 0.01 elapsed.
      dt = -t.delay_;
      t.delay_ = 0;
    }
    if (!t.begun_) {
      t.begun_ = true;
      if (t.begin_) t.begin_();
    }
    t.elapsed_ += dt;
    // A duration of zero or less jumps straight to the end and completes in the same call.
    float p = t.duration_ > 0 ? std::min(1.0f, t.elapsed_ / t.duration_) : 1.0f;
    if (t.apply_) t.apply_(apply_ease(t.ease_, p));
    if (p >= 1.0f) {
      t.finished_ = true;
      if (t.on_complete_) t.on_complete_();
    }
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->finished_; }),
                tweens_.end());
}

}  // namespace engine
