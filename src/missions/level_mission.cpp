#include "missions/level_mission.hpp"

#include <utility>

#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "level/game_controller.hpp"
#include "missions/mission_entiti.hpp"
#include "missions/mission_table.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"

namespace zorbelin {

using engine::FieldBinder;

namespace {

template <int N>
void describe(FieldBinder<MissionChecker<N>>& f) {
  f.field("str_mission_1", &LevelMission::str_mission_1);
  f.field("str_mission_2", &LevelMission::str_mission_2);
  f.field("reward_1", &LevelMission::reward_1);
  f.field("reward_2", &LevelMission::reward_2);
}

template <int... I>
bool register_all(std::integer_sequence<int, I...>) {
  return (engine::TypeRegistry::get().add<MissionChecker<I + 1>>("Mission_" + std::to_string(I + 1),
                                                                 &describe<I + 1>) &&
          ...);
}

[[maybe_unused]] const bool registered = register_all(std::make_integer_sequence<int, kLevelsWithMissions>{});

std::string key_of(int number, int level) {
  return (number == 1 ? GameStatic::str_prefab_mission_1 : GameStatic::str_prefab_mission_2) +
         std::to_string(level);
}

}  // namespace

LevelMission::LevelMission(int level) : level_(level) {
  // The table's texts are the defaults, so that a level template that sets none (and level 10's, whose
  // texts the template may replace) shows them.
  if (const LevelMissions* m = MissionsOfLevel(level)) {
    str_mission_1 = std::string(m->first.text);
    str_mission_2 = std::string(m->second.text);
  }
}

void LevelMission::on_start() {
  const LevelMissions* m = MissionsOfLevel(level_);
  if (m && level_ != 10) {
    str_mission_1 = std::string(m->first.text);
    str_mission_2 = std::string(m->second.text);
  }
  if (MissionEntiti* me = MissionEntiti::instance.get())
    me->GetMission(str_mission_1, str_mission_2, reward_1, reward_2);
}

void LevelMission::on_frame() {
  Check(1);
  Check(2);
}

void LevelMission::Check(int number) {
  const LevelMissions* m = MissionsOfLevel(level_);
  MissionEntiti* stats = MissionEntiti::instance.get();
  GameController* gc = GameController::instance.get();
  if (!m || !stats || !gc) return;
  const std::string key = key_of(number, GameController::level_current);
  if (Prefs::get(key, 0) != 0) return;
  const Mission& mission = number == 1 ? m->first : m->second;
  if (!mission.condition.Holds(*stats, GameController::isEndGame)) return;
  // The panel opens before the key is written, so that it shows the new star as not yet earned and
  // the routine then pops it.
  gc->ShowMissionComplete();
  (number == 1 ? GameController::isShowMissionComplete_1 : GameController::isShowMissionComplete_2) = true;
  Prefs::set(key, 1);
  completed_[number == 1 ? 0 : 1] = true;
  world().emit("mission", engine::Json{{"number", number}, {"reward", number == 1 ? reward_1 : reward_2}});
}

}  // namespace zorbelin
