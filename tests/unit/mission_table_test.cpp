// The fifty levels' missions: their texts and conditions as the mission table writes them, and what
// completes them.
#include <gtest/gtest.h>

#include <string>

#include "missions/mission_entiti.hpp"
#include "missions/mission_table.hpp"

using namespace zorbelin;

namespace {

// One expected level. The strings count exactly as written: singular against plural, and even the
// leading blank of level 13, are part of the expectation.
struct Row {
  int level;
  const char* text_1;
  // A condition reads as a kind, then its tests joined by semicolons. "play:" can be met without a
  // win, "won:" also needs the win. "a = b = 0" asks for zero in both, so level 1's second mission
  // allows at most 3 bullets and no grenade, molotov or tesla.
  const char* condition_1;
  const char* text_2;
  const char* condition_2;
};

// Compares the conditions through Describe(), so this pins down which tests a mission is made of;
// the test further down evaluates a few of them against counts.
TEST(MissionTable, HoldsTheFiftyLevelsTextsAndConditions) {
  // The same text may stand for different conditions: "Use only grenades" demands at least one
  // grenade in levels 2 and 37, but levels 13, 30, 39, 40 and 44 merely require the other weapons
  // to be unused. The order in a zero list matters as well: level 4 puts grenades before molotovs,
  // level 28 molotovs before grenades, and Describe() has to give back that order.
  const Row rows[] = {
      {1, "1 deaths with headshot", "play: headshots >= 1", "Use only 3 bullets",
       "won: bullets <= 3; grenades = molotovs = teslas = 0"},
      {2, "1 deaths with grenades", "play: blast deaths >= 1", "Use only grenades",
       "won: grenades >= 1; bullets = molotovs = teslas = 0"},
      {3, "1 deaths with fire", "play: fire deaths >= 1", "Use only molotov",
       "won: molotovs >= 1; bullets = grenades = teslas = 0"},
      {4, "1 deaths with tesla", "play: tesla deaths >= 1", "Use only tesla",
       "won: teslas >= 1; bullets = grenades = molotovs = 0"},
      {5, "1 deaths with headshot", "play: headshots >= 1", "Use only 2 bullets",
       "won: bullets <= 2; grenades = molotovs = teslas = 0"},
      {6, "1 deaths with grenades", "play: blast deaths >= 1", "2 deaths with headshot",
       "play: headshots >= 2"},
      {7, "Use only 2 bullets", "won: bullets <= 2; grenades = molotovs = teslas = 0", "Use only 3 bullets",
       "won: bullets <= 3; grenades = molotovs = teslas = 0"},
      {8, "Use only 2 bullets", "won: bullets <= 2; grenades = molotovs = teslas = 0",
       "1 deaths with headshot", "play: headshots >= 1"},
      {9, "Use only 3 shots", "won: bullets <= 3; grenades = molotovs = teslas = 0", "1 deaths with fire",
       "play: fire deaths >= 1"},
      {10, "Don't use grenades", "won: grenades = 0", "1 death with tesla", "play: tesla deaths >= 1"},
      {11, "1 death with headshot", "play: headshots >= 1", "2 death with fire", "play: fire deaths >= 2"},
      {12, "2 death with tesla", "play: tesla deaths >= 2", "2 death with acid", "play: acid deaths >= 2"},
      {13, " 2 deaths with headshot", "play: headshots >= 2", "Use only grenades",
       "won: bullets = molotovs = teslas = 0"},
      {14, "Use only bullets and tesla", "won: grenades = molotovs = 0", "Use only 2 molotovs",
       "won: molotovs <= 2; bullets = grenades = teslas = 0"},
      {15, "No death from acid", "won: acid deaths = 0", "Don't use bullet", "won: bullets = 0"},
      {16, "Don't use grenades and bullets", "won: bullets = grenades = 0", "2 deaths with headshot",
       "play: headshots >= 2"},
      {17, "Only use 2 molotovs", "won: molotovs <= 2; bullets = grenades = teslas = 0", "2 deaths with acid",
       "play: acid deaths >= 2"},
      {18, "Use only 2 teslas", "won: teslas <= 2; bullets = grenades = molotovs = 0",
       "3 deaths with headshot", "play: headshots >= 3"},
      {19, "1 death death in fire", "play: fire deaths >= 1", "2 deaths with grenades",
       "play: blast deaths >= 2"},
      {20, "Use only 2 teslas", "won: teslas <= 2; bullets = grenades = molotovs = 0", "No deaths from acid",
       "won: acid deaths = 0"},
      {21, "Use only bullet and grenades", "won: molotovs = teslas = 0", "3 deaths with fire",
       "play: fire deaths >= 3"},
      {22, "4 deaths with headshot", "play: headshots >= 4", "4 deaths with fire", "play: fire deaths >= 4"},
      {23, "Use only bullet", "won: grenades = molotovs = teslas = 0", "Don't use bullet",
       "won: bullets = 0"},
      {24, "Use only molotov and grenades", "won: teslas = bullets = 0", "4 deaths with headshot",
       "play: headshots >= 4"},
      {25, "Use only molotov and grenades", "won: teslas = bullets = 0", "3 deaths with gear",
       "play: gear deaths >= 3"},
      {26, "Use only molotov and grenades", "won: teslas = bullets = 0", "3 deaths with gear",
       "play: gear deaths >= 3"},
      {27, "Don't used bullet", "won: bullets = 0", "Don't used tesla", "won: teslas = 0"},
      {28, "Use only tesla", "won: bullets = molotovs = grenades = 0", "Don't used molotov",
       "won: molotovs = 0"},
      {29, "Don't use bullet", "won: bullets = 0", "3 deaths with headshot", "play: headshots >= 3"},
      {30, "Use only bullet", "won: grenades = molotovs = teslas = 0", "Use only grenades",
       "won: bullets = molotovs = teslas = 0"},
      {31, "Don't used bullet", "won: bullets = 0", "Don't used molotov", "won: molotovs = 0"},
      {32, "Don't use grenades", "won: grenades = 0", "4 deaths with headshot", "play: headshots >= 4"},
      {33, "Don't use grenades and bullets", "won: bullets = grenades = 0", "3 deaths with headshot",
       "play: headshots >= 3"},
      {34, "Don't use tesla", "won: teslas = 0", "5 deaths with headshot", "play: headshots >= 5"},
      {35, "Use only 3 tesla", "won: teslas <= 3; bullets = molotovs = grenades = 0", "Use only bullet",
       "won: teslas = molotovs = grenades = 0"},
      {36, "Use only bullet and grenades", "won: teslas = molotovs = 0", "3 deaths with headshot",
       "play: headshots >= 3"},
      {37, "Use only grenades", "won: grenades >= 1; teslas = bullets = molotovs = 0", "Use only tesla",
       "won: bullets = molotovs = grenades = 0"},
      {38, "Use only molotov and bullets", "won: grenades = teslas = 0", "3 deaths with headshot",
       "play: headshots >= 3"},
      {39, "Use only grenades", "won: teslas = bullets = molotovs = 0", "3 deaths with fire",
       "play: fire deaths >= 3"},
      {40, "Use only grenades", "won: teslas = bullets = molotovs = 0", "5 deaths with acid",
       "play: acid deaths >= 5"},
      {41, "Use only grenades and tesla", "won: bullets = molotovs = 0", "3 deaths with headshot",
       "play: headshots >= 3"},
      {42, "Use only grenades and bullet", "won: teslas = molotovs = 0", "3 deaths with headshot",
       "play: headshots >= 3"},
      {43, "Use only bullets", "won: teslas = molotovs = grenades = 0", "5 deaths with headshot",
       "play: headshots >= 5"},
      {44, "Use only grenades", "won: teslas = molotovs = bullets = 0", "2 deaths with acid",
       "play: acid deaths >= 2"},
      {45, "Use only grenades and bullet", "won: molotovs = teslas = 0", "Don't use grenades",
       "won: grenades = 0"},
      {46, "Use only 3 tesla", "won: teslas <= 3; molotovs = bullets = grenades = 0", "Don't use grenades",
       "won: grenades = 0"},
      {47, "Use only molotov and grenades", "won: bullets = teslas = 0", "4 deaths with headshot",
       "play: headshots >= 4"},
      {48, "Use only molotov and grenades", "won: bullets = teslas = 0", "5 deaths with headshot",
       "play: headshots >= 5"},
      {49, "Use only bullets and grenades", "won: molotovs = teslas = 0", "Use only tesla and grenades",
       "won: molotovs = bullets = 0"},
      {50, "Use only molotov", "won: grenades = teslas = bullets = 0", "3 deaths with headshot",
       "play: headshots >= 3"},
  };
  for (const Row& r : rows) {
    // The checks below sit on the same lines for fifty rows, so the trace is what tells a failing
    // level apart.
    SCOPED_TRACE("level " + std::to_string(r.level));
    const LevelMissions* m = MissionsOfLevel(r.level);
    // An ASSERT rather than an EXPECT, because the next lines dereference m. A missing level
    // therefore ends the test here and the rows after it stay unchecked.
    ASSERT_NE(m, nullptr);
    // Catches a lookup that is off by one even where neighbours agree: levels 25 and 26 have
    // identical texts and conditions, so the level number alone separates them.
    EXPECT_EQ(m->level, r.level);
    EXPECT_EQ(m->first.text, r.text_1);
    EXPECT_EQ(m->first.condition.Describe(), r.condition_1);
    EXPECT_EQ(m->second.text, r.text_2);
    EXPECT_EQ(m->second.condition.Describe(), r.condition_2);
  }
  // The two numbers just outside 1 to 50 must give null, not the nearest entry, so a caller has to
  // test the pointer.
  EXPECT_EQ(MissionsOfLevel(0), nullptr);
  EXPECT_EQ(MissionsOfLevel(51), nullptr) << "levels past 50 carry no missions";
}

struct Attempt {
  const char* what;
  int level;
  bool second;  // mission 2, otherwise mission 1
  // Positional in the rows below: 4, 0, 0, 0, 1 is four bullets and one headshot. Other kinds of
  // death aren't set, so the rows stay with conditions that don't read them.
  int bullets, grenades, molotovs, teslas, headshots;
  bool level_won;
  bool completes;
};

// Levels 2 and 13 show the same wording with two outcomes: with nothing used at all, level 2 fails
// its grenades >= 1, while level 13 passes because it tests just the zeros. Level 10 names
// grenades alone, so four bullets, a molotov and a tesla don't disturb it.
TEST(MissionTable, OnlyTheWeaponsNamedAreTestedAndWonKindWaitsForTheWin) {
  // The first four rows vary one mission, level 1's second. Four bullets break the limit, three
  // with a win fit, three without a win don't count yet, and one tesla spoils it.
  const Attempt attempts[] = {
      {"L1 four bullets and a win", 1, true, 4, 0, 0, 0, 0, true, false},
      {"L1 three bullets and a win", 1, true, 3, 0, 0, 0, 0, true, true},
      {"L1 three bullets, zombies still standing", 1, true, 3, 0, 0, 0, 0, false, false},
      {"L1 three bullets and a tesla", 1, true, 3, 0, 0, 1, 0, true, false},
      {"L1 a headshot, level lost later", 1, false, 4, 0, 0, 0, 1, false, true},
      {"L2 a win without a grenade", 2, true, 0, 0, 0, 0, 0, true, false},
      {"L2 a win with one grenade", 2, true, 0, 1, 0, 0, 0, true, true},
      {"L13 a win with nothing thrown", 13, true, 0, 0, 0, 0, 0, true, true},
      {"L13 a win with a bullet", 13, true, 1, 2, 0, 0, 0, true, false},
      {"L10 no grenade, anything else", 10, false, 4, 0, 1, 1, 0, true, true},
  };
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.what);
    // A fresh object per row keeps counts from leaking into the next one; whatever isn't assigned
    // below keeps its initial value.
    MissionEntiti stats;
    stats.number_use_bullets = a.bullets;
    stats.number_use_grenades = a.grenades;
    stats.number_use_molotov = a.molotovs;
    stats.number_use_tesla = a.teslas;
    stats.deaths_headshot = a.headshots;
    const LevelMissions* m = MissionsOfLevel(a.level);
    ASSERT_NE(m, nullptr);
    const Mission& mission = a.second ? m->second : m->first;
    // The win is passed beside the counts, since it isn't one of them. For a "play:" condition it
    // makes no difference: one headshot in a lost level still holds, as 1 >= 1.
    EXPECT_EQ(mission.condition.Holds(stats, a.level_won), a.completes);
  }
}

}  // namespace
