// The menu scene's home screen: switches between the home screen, the level select and the shop,
// shows the coin balance and owns the sound, music and rewarded-video buttons. What outlives a scene
// load lives in its statics.
#pragma once

#include "level/coin_counter.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"

namespace zorbelin {

class HomeController : public engine::Behaviour {
 public:
  static inline engine::Ref<HomeController> instance;
  // When true, the menu scene opens on the level select instead of the home screen.
  static inline bool hidePnLevel = false;

  engine::Ref<engine::GameObject> pn_Home, pn_Level, pn_Shop, pn_watchVideo;
  engine::Ref<engine::Label> txt_coin;
  // The shop panel's own balance, kept like the home screen's.
  engine::Ref<engine::Label> txt_coin_shop;
  engine::Ref<engine::Image> img_mussic, img_sound;
  engine::Ref<engine::GameObject> cantLoadAds;
  engine::Ref<engine::GameObject> btnShop;
  // The "Quit Zorbelin?" question the back key asks on the home screen.
  engine::Ref<engine::GameObject> pn_quit;

  void on_created() override;
  void on_start() override;
  void on_frame() override;

  void ButtonPlay();
  void ButtonBackHome(engine::GameObject* gob);
  void ButtonShop();
  void ButtonShowPnReward();
  void ButtonCanPnReward();
  void ButtonShowAds();
  void ButtonSound();
  void ButtonMusic();
  void ButtonQuitYes();
  void ButtonQuitNo();

 private:
  CoinCounter coins_shown_, shop_coins_shown_;
  // Esc / Android's back key: closes what lies on top, or asks whether to quit from the home screen.
  void Back();
};

}  // namespace zorbelin
