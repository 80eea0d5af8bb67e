// The actions of the level screen's buttons. The sound and music switches live here; the panel and
// gate actions join them with the in-level buttons' own work.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class ButtonGame : public engine::Behaviour {
 public:
  void ButtonReplay();
  void ButtonNext();
  void ButtonSound();
  void ButtonMusic();
  void ButtonMission();
  void ButtonShop();
  void ButtonExitShop();
  // The tutorial panels' buttons; `gob` is the panel to close.
  void ButtonExit(engine::GameObject* gob);
  void ButtonClaim(engine::GameObject* gob);
};

}  // namespace zorbelin
