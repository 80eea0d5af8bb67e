// Game time: scaled and unscaled, per frame and per fixed physics step.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
 public:
  static constexpr double kFixedStep = 0.02;
  static constexpr double kMaxFrame = 0.1;  // longer frames (a stall, a breakpoint) count as this much

  // Scaled seconds since the world began, and since the current scene was loaded.
  double time() const { return time_; }
  double scene_time() const { return time_ - scene_start_; }
  double unscaled_time() const { return unscaled_time_; }
  // Inside a physics step this is the fixed step, elsewhere the frame's scaled time.
  float delta_time() const { return static_cast<float>(in_fixed_step_ ? kFixedStep : delta_); }
  float unscaled_delta_time() const { return static_cast<float>(unscaled_delta_); }
  float fixed_delta_time() const { return static_cast<float>(kFixedStep); }
  // 0 freezes scaled time and physics; unscaled time runs on.
  float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }
  std::int64_t frame() const { return frame_; }
  bool in_fixed_step() const { return in_fixed_step_; }
  // What happens during a frame happens at the frame's end, physics steps and first-frame hooks
  // included (they run before the frame's time moves on): the scene time an event of this moment
  // carries. Between frames it is the time now.
  double event_time() const { return (in_frame_ ? frame_end_ : time_) - scene_start_; }
  // The frames of the current scene so far: 1 is the first frame after it loaded, 0 the load itself.
  std::int64_t scene_frame() const { return frame_ - scene_start_frame_; }

 private:
  friend class World;
  double time_ = 0, unscaled_time_ = 0, delta_ = 0, unscaled_delta_ = 0, scene_start_ = 0;
  double accumulator_ = 0;
  double frame_end_ = 0;
  std::int64_t scene_start_frame_ = 0;
  bool in_frame_ = false;
  float time_scale_ = 1;
  std::int64_t frame_ = 0;
  bool in_fixed_step_ = false;
};

}  // namespace engine
