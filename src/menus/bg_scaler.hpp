// Stretches its object's background sprite so that it covers the camera's view exactly, on any
// screen shape: fitted when the object is created, and again whenever the window's shape or the
// camera's visible height changes. Stretched, not cropped: the sprite takes the screen's aspect ratio.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class BGScaler : public engine::Behaviour {
 public:
  void on_created() override;
  void on_frame() override;

 private:
  void Fit();

  engine::Vec2 natural_{0, 0};  // the sprite's world size at a local scale of 1
  int fitted_width_ = 0, fitted_height_ = 0;
  float fitted_size_ = 0;
};

}  // namespace zorbelin
