// The root of a screen's user interface. Its object follows the camera: centred on it, scaled so
// that 720 canvas units fill the window's shorter side. A landscape canvas is 720 units high and as
// wide as the window's aspect ratio makes it (1280 at 16:9, 960 at 4:3, 1680 at 21:9); a portrait one
// is 720 units wide and taller. Its children are placed in canvas units, laid out for 1280 x 720 and
// moved with their anchors.
#pragma once

#include "platform/input/input.hpp"
#include "platform/object/behaviour.hpp"

namespace engine {

class UiRect;

class Canvas : public Behaviour {
 public:
  static constexpr float kHeight = 720;
  static constexpr float kReferenceWidth = 1280;

  Vec2 size() const { return size_for(Input::of(world()).viewport()); }
  static Vec2 size_for(const Viewport& view);
  // World units per canvas unit on this view.
  static float scale_for(const Viewport& view);
  // Follows the viewport's camera and aspect ratio.
  void layout(const Viewport& view);

  void on_created() override;
  void on_enabled() override;
  void on_disabled() override;

 private:
  UiRect* rect();
};

}  // namespace engine
