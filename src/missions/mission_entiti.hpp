// The per-attempt kill and usage counters that the level's missions read.
#pragma once

#include <string>

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class MissionEntiti : public engine::Behaviour {
 public:
  static inline engine::Ref<MissionEntiti> instance;

  int deaths_headshot = 0;
  int deaths_acid = 0;
  int deaths_fire = 0;
  int deaths_grenades = 0;
  int deaths_tesla = 0;
  int deaths_electricity = 0;
  int number_use_bullets = 0;
  int number_use_tesla = 0;
  int number_use_grenades = 0;
  int number_use_molotov = 0;
  int robot_deaths_fire = 0;
  int deaths_gear = 0;

  void on_created() override;
  // Fills the mission panel's texts and rewards, and starts every counter from 0.
  void GetMission(const std::string& str_mission_1, const std::string& str_mission_2, int reward1,
                  int reward2);
  void ResetCounters();
};

}  // namespace zorbelin
