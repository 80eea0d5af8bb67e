// The actions of the level screen's buttons and of its panels (pause, win, lose, shop, missions, the
// rewarded-video offer, the tutorial panels). The scene binds each button to one of them. Replay, next,
// back to the levels and pause go through the advertising gate, which may show an advert first.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class ButtonGame : public engine::Behaviour {
 public:
  void ButtonReplay();
  void ButtonNext();
  void ButtonLevel();
  void ButtonPause();
  void ButtonResume();
  void ButtonSound();
  void ButtonMusic();
  void ButtonMission();
  void ButtonShop();
  void ButtonExitShop();
  void ButtonShowPnAds();
  void ButtonCancelShowAds();
  void ButtonShowAds();
  // The tutorial panels' buttons; `gob` is the panel to close.
  void ButtonExit(engine::GameObject* gob);
  void ButtonClaim(engine::GameObject* gob);

  // The back key (Esc, Android's back): closes the panel on top, else pauses, through the same actions
  // as the buttons on screen.
  void BackKey();
};

// Keeps the level paused while its object is shown: the rewarded-video offer, which can be closed by
// its cancel button or by the reward itself. Play resumes 0.1 s after it hides.
class PausesPlay : public engine::Behaviour {
 public:
  void on_enabled() override;
  void on_disabled() override;
};

}  // namespace zorbelin
