// One attempt at one level in the level scene: loads and spawns the level, keeps the attempt's shared
// state, refreshes the level screen, reads the pointer, declares the loss and plays the win.
#pragma once

#include <string>

#include "level/coin_counter.hpp"
#include "platform/data/field_traits.hpp"
#include "platform/data/prefab.hpp"
#include "platform/object/behaviour.hpp"

namespace engine {
class Button;
class Camera;
class Image;
class Label;
class SpriteRenderer;
}  // namespace engine

namespace zorbelin {

enum MODE_GAMEPLAY { PLAY = 0, PAUSE = 1 };

class GameController : public engine::Behaviour {
 public:
  static inline engine::Ref<GameController> instance;
  static inline int mode_gameplay = PLAY;
  static inline bool isEndGame = false;
  static inline bool isShowMissionComplete_1 = false;
  static inline bool isShowMissionComplete_2 = false;
  static inline int numberZombieCurrent = 0;
  static inline int level_current = 0;
  static inline bool isPressButton = false;

  engine::Ref<engine::GameObject> canvas;
  engine::Ref<engine::GameObject> crosshair;
  engine::Prefab level;
  engine::Ref<engine::GameObject> pn_pause, pn_win, pn_lose, pn_mission, pn_shop;
  engine::Ref<engine::Label> txt_level, txt_mission_1, txt_mission_2;
  engine::Ref<engine::Label> txt_number_bullet, txt_number_grenades, txt_number_molotov, txt_number_tesla;
  int number_bullet_current = 0, number_grenades_current = 0, number_molotov_current = 0,
      number_tesla_current = 0;
  engine::Ref<engine::GameObject> gob_button_mission;
  engine::Ref<engine::GameObject> star_yelow_1, star_yelow_2;
  engine::Ref<engine::GameObject> item;
  engine::Ref<engine::GameObject> pn_black;
  engine::Ref<engine::GameObject> handMission, handItem, handMove;
  engine::Ref<engine::GameObject> head;
  engine::Ref<engine::Label> txt_coin;
  engine::Prefab eff_die_black, eff_destroy_wood, eff_destroy_brick, eff_wood_tesla;
  engine::Prefab eff_destroy_glass, eff_destroy_glass_hor;
  engine::Ref<engine::Image> img_mussic, img_sound;
  int openTutorial = 0;
  engine::Ref<engine::Label> txt_coin_2;
  engine::Ref<engine::Label> txt_coin_mission_1, txt_coin_mission_2;
  engine::Prefab prf_coin;
  engine::Ref<engine::Label> txt_outofbullet;
  engine::Ref<engine::GameObject> pn_showAds;
  engine::Ref<engine::GameObject> cantLoadAds;
  engine::Ref<engine::Camera> mainCam;
  // The scene's backdrop; each chapter of levels has its own picture (see level/backdrop.hpp).
  engine::Ref<engine::SpriteRenderer> background;
  engine::Ref<engine::Button> btn_upgrade;
  engine::Ref<engine::GameObject> pn_black_shop;
  engine::Ref<engine::GameObject> btn_shop_1, btn_shop_2, btn_shop_win, btn_shop_lose;
  engine::LayerMask layermask_bullet, layermask_tesla;

  void on_created() override;
  void on_start() override;
  void on_frame() override;

  void ShowWin();
  engine::Routine ShowWin(float t);
  engine::Routine CheckFailed();
  void ShowLose();
  void ShowLevelFailed();
  engine::Routine ChangStatus(float t);
  engine::Routine hideOutofbullet();
  engine::Routine SetParentGob(engine::Ref<engine::GameObject> abc);
  engine::Routine LoadWin();

  // The mission panel: the mission button toggles it; a mission completed for the first time brings
  // it in, pops the mission's star and pays its coins icon by icon.
  void ShowMission();
  engine::Routine HidePn();
  void ShowMissionComplete();
  engine::Routine HidePnMissionComplete();
  // The tutorial step of levels 1 to 4 when the mission panel closes.
  void SetupTutorial();

  // The standard ammunition: the upgrades bought plus the base counts.
  void SetStandardCounts();
  void WriteCounters();
  int CountZombies() const;

 private:
  CoinCounter coins_shown_;
  // Shows the star of each mission already saved as done, at 0.8, with its reward group hidden.
  void SetUpStars();
  void SetUpStar(int number);
  engine::Routine PopStarAndPay(int number);
  engine::Routine PayMissionReward(int number);
  // World x of the open panel.
  float MissionPanelOpenX() const;
  void WeaponBarPointerStep(int k);
  // Where the mission button sat on the screen before level 1's tutorial lifted it onto the overlay.
  int mission_button_index_ = -1;
  // The win of this attempt has been shown (and paid). Two mission panels closing a frame apart can
  // each let the win check through before the win panel is up; the second must not pay it again.
  bool win_shown_ = false;
  // Loads and spawns level N. A level without a file (not built yet) or with a broken one sends the
  // player back to the level select with a notice instead, and gives null.
  engine::GameObject* SpawnLevel(int N);
  void SetBackdrop(int N);
  // The pointer part of the frame; false when a release only cleared the press flag.
  bool ReadPointer();
  void Fire();
  void Refuse(const char* message);
};

}  // namespace zorbelin
