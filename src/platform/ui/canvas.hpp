// The root of a screen's user interface. Its object follows the camera: centred on it, scaled so
// that 720 canvas units fill the camera's height. The canvas is 720 units high and as wide as the
// window's aspect ratio makes it; its children are placed in canvas units.
#pragma once

#include "platform/input/input.hpp"
#include "platform/object/behaviour.hpp"

namespace engine {

class UiRect;

class Canvas : public Behaviour {
 public:
  static constexpr float kHeight = 720;
  static constexpr float kReferenceWidth = 1280;

  Vec2 size() const;
  // Follows the viewport's camera and aspect ratio.
  void layout(const Viewport& view);

  void on_created() override;
  void on_enabled() override;
  void on_disabled() override;

 private:
  UiRect* rect();
};

}  // namespace engine
