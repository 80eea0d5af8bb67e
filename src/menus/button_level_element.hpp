// One button of the level select: its level number, stars, number label and face.
#pragma once

#include "platform/object/behaviour.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"

namespace zorbelin {

class ButtonLevelElement : public engine::Behaviour {
 public:
  int level = 0;
  // Its children are the button's star images, in order.
  engine::Ref<engine::GameObject> starOn;
  engine::Ref<engine::Label> txt_level;
  engine::Ref<engine::Image> img_button_level;

  // Starts the button's level.
  void ButtonLevel();
};

}  // namespace zorbelin
