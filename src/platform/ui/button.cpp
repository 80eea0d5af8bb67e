#include "platform/ui/button.hpp"

#include "platform/data/type_registry.hpp"
#include "platform/ui/ui_system.hpp"

namespace engine {

ZB_REGISTER(Button) {
  f.field("interactable", &Button::interactable);
  f.field("disabledColor", &Button::disabled_color);
  f.field("onClick", &Button::on_click);
  f.field("onPointerDown", &Button::on_pointer_down);
  f.field("onPointerUp", &Button::on_pointer_up);
}

// The routing lives in the UI system; a scene with a button needs it listening from the start.
void Button::on_created() {
  UiSystem::of(world());
}

}  // namespace engine
