// The two missions of every openable level: the text the mission panel shows and the condition that
// completes it. A condition is "play" (tested all through the level: a kill counter reached a count)
// or "won" (tested only once no zombie is left standing: the weapons used stayed within limits).
// Only the counters a condition names are tested.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zorbelin {

class MissionEntiti;

enum class MissionCounter {
  headshots,
  fire_deaths,
  acid_deaths,
  blast_deaths,
  tesla_deaths,
  gear_deaths,
  bullets,
  grenades,
  molotovs,
  teslas
};

struct MissionLimit {
  enum class Compare { at_least, at_most, none };
  MissionCounter counter = MissionCounter::headshots;
  Compare compare = Compare::none;
  int value = 0;
};

struct MissionCondition {
  bool won = false;
  int count = 0;  // limits in use
  std::array<MissionLimit, 4> limits{};

  // Whether it holds now; `level_won` is the level controller's end-of-level flag.
  bool Holds(const MissionEntiti& stats, bool level_won) const;
  // "won: bullets <= 3; grenades = molotovs = teslas = 0": the notation the mission table is written in.
  std::string Describe() const;
};

struct Mission {
  std::string_view text;
  MissionCondition condition;
};

struct LevelMissions {
  int level = 0;
  Mission first, second;
};

inline constexpr int kLevelsWithMissions = 50;

// The missions of level 1..50; null for any other level.
const LevelMissions* MissionsOfLevel(int level);

int CounterValue(const MissionEntiti& stats, MissionCounter c);

}  // namespace zorbelin
