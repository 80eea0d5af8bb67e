/*
 * Publishes the counter object through a static reference and, when a level hands over its
 * missions, copies their texts and rewards to the controller's labels and zeroes the counts.
 */
#include "missions/mission_entiti.hpp"

#include "level/game_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/ui/label.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(MissionEntiti) {}

void MissionEntiti::on_created() {
  // The object created last takes over the reference.
  instance = engine::Ref<MissionEntiti>(*this);
}

void MissionEntiti::ResetCounters() {
  deaths_headshot = deaths_acid = deaths_fire = deaths_grenades = deaths_tesla = deaths_electricity = 0;
  number_use_bullets = number_use_tesla = number_use_grenades = number_use_molotov = 0;
  robot_deaths_fire = deaths_gear = 0;
}

void MissionEntiti::GetMission(const std::string& str_mission_1, const std::string& str_mission_2,
                               int reward1, int reward2) {
  if (GameController* gc = GameController::instance.get()) {
    if (gc->txt_mission_1) gc->txt_mission_1->text = str_mission_1;
    if (gc->txt_mission_2) gc->txt_mission_2->text = str_mission_2;
    if (gc->txt_coin_mission_1) gc->txt_coin_mission_1->text = std::to_string(reward1);
    if (gc->txt_coin_mission_2) gc->txt_coin_mission_2->text = std::to_string(reward2);
  }
  // Runs even when there is no controller or label, so counts left from an earlier attempt can't
  // complete the new level's missions.
  ResetCounters();
}

}  // namespace zorbelin
