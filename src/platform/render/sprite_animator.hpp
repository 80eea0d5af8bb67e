// Flip-book animation: shows `frames` one after another on the SpriteRenderer of the same object, at
// `fps` frames per second of scaled time (a paused game holds the picture). Disabling the animator
// freezes the frame it shows.
#pragma once

#include <vector>

#include "platform/object/behaviour.hpp"
#include "platform/render/sprite.hpp"

namespace engine {

class SpriteRenderer;

class SpriteAnimator : public Behaviour {
 public:
  std::vector<Sprite> frames;
  float fps = 10;
  bool loop = true;  // otherwise it stays on the last frame
  // The frame shown first; kFromPosition picks one from where the object starts, so that many copies
  // of one animation (a row of flames) do not flicker in step.
  int start_frame = 0;
  static constexpr int kFromPosition = -1;

  // Index into `frames` of the picture shown now; -1 with no frames.
  int current_frame() const { return current_; }

  void on_start() override;
  void on_frame() override;

 private:
  void show();

  Ref<SpriteRenderer> renderer_;
  int first_ = 0;
  int current_ = -1;
  double elapsed_ = 0;  // seconds of scaled time while enabled
};

}  // namespace engine
