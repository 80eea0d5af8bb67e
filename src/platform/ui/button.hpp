// A button: pointer-down and pointer-up for press feedback, and a click when a press is released
// over the button it began on without having turned into a drag. Down and up arrive whether or not
// the button is interactable (feedback handlers check that themselves); the click needs it.
#pragma once

#include "platform/object/behaviour.hpp"
#include "platform/ui/ui_event.hpp"

namespace engine {

class Button : public Behaviour {
 public:
  bool interactable = true;
  // Multiplies the colour of the image on the same object while the button is not interactable.
  Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};
  UiEvent on_click;
  UiEvent on_pointer_down;
  UiEvent on_pointer_up;

  void on_created() override;
};

}  // namespace engine
