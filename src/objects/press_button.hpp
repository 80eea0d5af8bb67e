// Press feedback for on-screen buttons, bound in scene data to their pointer-down and pointer-up: the
// button grows and turns half transparent while held. In the level scene the plain pair also tells the
// level that the player is pressing a button, not aiming, so the release fires no shot.
#pragma once

#include <string>

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class PressButton : public engine::Behaviour {
 public:
  // The scene that was active when the button started.
  std::string sc;

  void on_start() override;

  void MoveDownButton(engine::GameObject* gob);
  void MoveUpButton(engine::GameObject* gob);
  // The same feedback for an interactable button only, leaving the press flag alone.
  void MoveDownButton2(engine::GameObject* gob);
  void MoveUpButton2(engine::GameObject* gob);
};

}  // namespace zorbelin
