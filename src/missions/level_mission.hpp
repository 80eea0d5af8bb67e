// A level's mission checker ("Mission_1" … "Mission_50" in level data): it puts the level's two
// missions on the mission panel when the level starts, and every frame completes any whose condition
// now holds for the first time — the panel comes in, the star pops, the coins are paid and the mission
// is saved for good. The fifty differ only in their level's row of the mission table.
#pragma once

#include <string>

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class LevelMission : public engine::Behaviour {
 public:
  std::string str_mission_1, str_mission_2;
  int reward_1 = 100, reward_2 = 100;

  int level() const { return level_; }
  // Mission 1 or 2 was completed during this attempt.
  bool completed_now(int number) const { return completed_[number == 1 ? 0 : 1]; }

  void on_start() override;
  void on_frame() override;

 protected:
  explicit LevelMission(int level);

 private:
  void Check(int number);
  int level_;
  bool completed_[2] = {false, false};
};

template <int N>
class MissionChecker : public LevelMission {
 public:
  MissionChecker() : LevelMission(N) {}
};

}  // namespace zorbelin
