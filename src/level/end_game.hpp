// The end screens: the win panel's stars and coins, the lose panel's animation. Their animation and
// payments come with the end-screen work; the level controller calls these two operations.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class EndGame : public engine::Behaviour {
 public:
  static inline engine::Ref<EndGame> instance;
  void on_created() override;
  void LevelComplete();
  void LevelFailed();
};

// Calls through the scene's EndGame, if it has one.
void EndGameLevelComplete();
void EndGameLevelFailed();

}  // namespace zorbelin
