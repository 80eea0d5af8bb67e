// The end screens: the win panel's stars fly to their slots and the panel's pieces grow in, then the
// win reward is paid; the lose panel's pieces grow in.
#pragma once

#include <vector>

#include "platform/object/behaviour.hpp"

namespace engine {
class Label;
}

namespace zorbelin {

class EndGame : public engine::Behaviour {
 public:
  static inline engine::Ref<EndGame> instance;

  std::vector<engine::Ref<engine::GameObject>> star_on;
  std::vector<engine::Ref<engine::GameObject>> star_off;
  std::vector<engine::Ref<engine::GameObject>> showObjectWin;
  std::vector<engine::Ref<engine::GameObject>> showObjectLose;
  engine::Ref<engine::Label> txt_reward_win;

  void on_created() override;
  // A win panel's button can leave the scene before the win's coins are paid: they are paid then.
  void on_destroyed() override;
  void LevelComplete();
  void LevelFailed();
  engine::Routine LoadLevelComplete();
  engine::Routine LoadLevelFailed();

  // 1 + the missions of the level being played that are done.
  static int StarCount();

 private:
  void PayWinReward();
  int unpaid_wins_ = 0;  // wins whose animation has not yet paid their coins
};

// Calls through the scene's EndGame, if it has one.
void EndGameLevelComplete();
void EndGameLevelFailed();

}  // namespace zorbelin
