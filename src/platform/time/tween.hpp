// Tweens: move, move along x, scale to, scale from, and any float value (image alpha), over a
// duration with a delay and an easing curve. A tween is removed with its object.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/object/ref.hpp"

namespace engine {

class GameObject;
class World;

enum class Ease {
  Linear,
  InOutExpo,
  OutQuad,
  InOutQuad,
  OutBack,
  OutExpo,
  InQuad,
};
float apply_ease(Ease ease, float t);

class Tween {
 public:
  Tween& delay(float seconds) {
    delay_ = seconds;
    return *this;
  }
  Tween& ease(Ease e) {
    ease_ = e;
    return *this;
  }
  // Runs on unscaled time (keeps moving while the game is paused by time scale 0).
  Tween& unscaled(bool u = true) {
    unscaled_ = u;
    return *this;
  }
  Tween& on_complete(std::function<void()> fn) {
    on_complete_ = std::move(fn);
    return *this;
  }
  bool finished() const { return finished_; }
  void cancel() { finished_ = true; }

 private:
  friend class TweenRunner;
  Ref<GameObject> target_;
  float duration_ = 0, delay_ = 0, elapsed_ = 0;
  Ease ease_ = Ease::OutQuad;
  bool unscaled_ = false, begun_ = false, finished_ = false;
  // Called once when the delay is over (captures the start value) and then with the eased progress.
  std::function<void()> begin_;
  std::function<void(float)> apply_;
  std::function<void()> on_complete_;
};

class TweenRunner {
 public:
  explicit TweenRunner(World& world) : world_(world) {}
  Tween& move(GameObject& o, Vec3 to, float duration);
  Tween& move_x(GameObject& o, float to, float duration);
  // In local space, as the canvas uses it.
  Tween& move_local(GameObject& o, Vec3 to, float duration);
  Tween& scale_to(GameObject& o, Vec3 to, float duration);
  // Sets the scale to `from` at once (when the delay is over) and tweens back to the scale it had.
  Tween& scale_from(GameObject& o, Vec3 from, float duration);
  // A float from `from` to `to`, handed to `set` each frame; `o` owns the tween.
  Tween& value(GameObject& o, float from, float to, float duration, std::function<void(float)> set);
  void cancel_all(const GameObject& o);
  void advance(float scaled_dt, float unscaled_dt);
  std::size_t active() const;

 private:
  Tween& add(GameObject& o, float duration);
  World& world_;
  std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace engine
