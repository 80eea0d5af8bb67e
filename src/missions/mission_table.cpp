/*
 * Holds the missions as a compile-time table and tests them against the live counters. Small
 * builders turn each mission into a condition of one to four limits, which must hold together. A
 * level number picks its row by position; Holds then reads each limit's counter through
 * CounterValue, while Describe prints the same limits as text. The table is constant and the
 * changing numbers come in with the stats argument, so a condition can be asked every frame
 * without side effects.
 */
#include "missions/mission_table.hpp"

#include "missions/mission_entiti.hpp"

namespace zorbelin {

namespace {

using enum MissionCounter;
using Compare = MissionLimit::Compare;

// The bound is inclusive: at_least(headshots, 2) fails at 1 and holds at 2, 3 and beyond.
constexpr MissionLimit at_least(MissionCounter c, int v) {
  return {c, Compare::at_least, v};
}
// Inclusive as well, and met by 0: at_most(bullets, 3) accepts 0, 1, 2 or 3 bullets. A mission
// that demands the weapon be used needs an at_least limit too.
constexpr MissionLimit at_most(MissionCounter c, int v) {
  return {c, Compare::at_most, v};
}
// The counter stays at 0.
constexpr MissionLimit none(MissionCounter c) {
  // The 0 only fills the field: for this kind Holds compares with a literal 0 and Describe prints
  // a fixed one, so neither reads the value.
  return {c, Compare::none, 0};
}

// Packs the limits into the front of the fixed array and records how many there are. Slots past
// the count keep the default limit, which demands zero headshots, so loops must stop at `count`.
// Otherwise level 1's first mission, at least 1 headshot, would also demand 0 and could not be
// met.
template <class... L>
constexpr MissionCondition condition(bool won, L... limits) {
  // With no limits Holds would be true at once and a play mission would complete on its first
  // check; a fifth limit would not fit the array in MissionCondition.
  static_assert(sizeof...(L) >= 1 && sizeof...(L) <= 4);
  return {won, static_cast<int>(sizeof...(L)), {limits...}};
}
// For goals that are reached by counting up. An at_most or none limit here would already hold
// while the counters are 0, completing the mission as the level begins.
template <class... L>
constexpr MissionCondition play(L... limits) {
  return condition(false, limits...);
}
// Delays the test until the level is won. Upper bounds and zeros hold from the start and can still
// be broken by a later shot, so only the end result counts.
template <class... L>
constexpr MissionCondition won(L... limits) {
  return condition(true, limits...);
}

// The game's own texts, typos and all.
constexpr std::array<LevelMissions, kLevelsWithMissions> kMissions = {{
    {1, "1 deaths with headshot", play(at_least(headshots, 1)), "Use only 3 bullets",
     won(at_most(bullets, 3), none(grenades), none(molotovs), none(teslas))},
    {2, "1 deaths with grenades", play(at_least(blast_deaths, 1)), "Use only grenades",
     won(at_least(grenades, 1), none(bullets), none(molotovs), none(teslas))},
    {3, "1 deaths with fire", play(at_least(fire_deaths, 1)), "Use only molotov",
     won(at_least(molotovs, 1), none(bullets), none(grenades), none(teslas))},
    {4, "1 deaths with tesla", play(at_least(tesla_deaths, 1)), "Use only tesla",
     won(at_least(teslas, 1), none(bullets), none(grenades), none(molotovs))},
    {5, "1 deaths with headshot", play(at_least(headshots, 1)), "Use only 2 bullets",
     won(at_most(bullets, 2), none(grenades), none(molotovs), none(teslas))},
    {6, "1 deaths with grenades", play(at_least(blast_deaths, 1)), "2 deaths with headshot",
     play(at_least(headshots, 2))},
    {7, "Use only 2 bullets", won(at_most(bullets, 2), none(grenades), none(molotovs), none(teslas)),
     "Use only 3 bullets", won(at_most(bullets, 3), none(grenades), none(molotovs), none(teslas))},
    {8, "Use only 2 bullets", won(at_most(bullets, 2), none(grenades), none(molotovs), none(teslas)),
     "1 deaths with headshot", play(at_least(headshots, 1))},
    {9, "Use only 3 shots", won(at_most(bullets, 3), none(grenades), none(molotovs), none(teslas)),
     "1 deaths with fire", play(at_least(fire_deaths, 1))},
    {10, "Don't use grenades", won(none(grenades)), "1 death with tesla", play(at_least(tesla_deaths, 1))},
    {11, "1 death with headshot", play(at_least(headshots, 1)), "2 death with fire",
     play(at_least(fire_deaths, 2))},
    {12, "2 death with tesla", play(at_least(tesla_deaths, 2)), "2 death with acid",
     play(at_least(acid_deaths, 2))},
    {13, " 2 deaths with headshot", play(at_least(headshots, 2)), "Use only grenades",
     won(none(bullets), none(molotovs), none(teslas))},
    {14, "Use only bullets and tesla", won(none(grenades), none(molotovs)), "Use only 2 molotovs",
     won(at_most(molotovs, 2), none(bullets), none(grenades), none(teslas))},
    {15, "No death from acid", won(none(acid_deaths)), "Don't use bullet", won(none(bullets))},
    {16, "Don't use grenades and bullets", won(none(bullets), none(grenades)), "2 deaths with headshot",
     play(at_least(headshots, 2))},
    {17, "Only use 2 molotovs", won(at_most(molotovs, 2), none(bullets), none(grenades), none(teslas)),
     "2 deaths with acid", play(at_least(acid_deaths, 2))},
    {18, "Use only 2 teslas", won(at_most(teslas, 2), none(bullets), none(grenades), none(molotovs)),
     "3 deaths with headshot", play(at_least(headshots, 3))},
    {19, "1 death death in fire", play(at_least(fire_deaths, 1)), "2 deaths with grenades",
     play(at_least(blast_deaths, 2))},
    {20, "Use only 2 teslas", won(at_most(teslas, 2), none(bullets), none(grenades), none(molotovs)),
     "No deaths from acid", won(none(acid_deaths))},
    {21, "Use only bullet and grenades", won(none(molotovs), none(teslas)), "3 deaths with fire",
     play(at_least(fire_deaths, 3))},
    {22, "4 deaths with headshot", play(at_least(headshots, 4)), "4 deaths with fire",
     play(at_least(fire_deaths, 4))},
    {23, "Use only bullet", won(none(grenades), none(molotovs), none(teslas)), "Don't use bullet",
     won(none(bullets))},
    {24, "Use only molotov and grenades", won(none(teslas), none(bullets)), "4 deaths with headshot",
     play(at_least(headshots, 4))},
    {25, "Use only molotov and grenades", won(none(teslas), none(bullets)), "3 deaths with gear",
     play(at_least(gear_deaths, 3))},
    {26, "Use only molotov and grenades", won(none(teslas), none(bullets)), "3 deaths with gear",
     play(at_least(gear_deaths, 3))},
    {27, "Don't used bullet", won(none(bullets)), "Don't used tesla", won(none(teslas))},
    {28, "Use only tesla", won(none(bullets), none(molotovs), none(grenades)), "Don't used molotov",
     won(none(molotovs))},
    {29, "Don't use bullet", won(none(bullets)), "3 deaths with headshot", play(at_least(headshots, 3))},
    {30, "Use only bullet", won(none(grenades), none(molotovs), none(teslas)), "Use only grenades",
     won(none(bullets), none(molotovs), none(teslas))},
    {31, "Don't used bullet", won(none(bullets)), "Don't used molotov", won(none(molotovs))},
    {32, "Don't use grenades", won(none(grenades)), "4 deaths with headshot", play(at_least(headshots, 4))},
    {33, "Don't use grenades and bullets", won(none(bullets), none(grenades)), "3 deaths with headshot",
     play(at_least(headshots, 3))},
    {34, "Don't use tesla", won(none(teslas)), "5 deaths with headshot", play(at_least(headshots, 5))},
    {35, "Use only 3 tesla", won(at_most(teslas, 3), none(bullets), none(molotovs), none(grenades)),
     "Use only bullet", won(none(teslas), none(molotovs), none(grenades))},
    {36, "Use only bullet and grenades", won(none(teslas), none(molotovs)), "3 deaths with headshot",
     play(at_least(headshots, 3))},
    {37, "Use only grenades", won(at_least(grenades, 1), none(teslas), none(bullets), none(molotovs)),
     "Use only tesla", won(none(bullets), none(molotovs), none(grenades))},
    {38, "Use only molotov and bullets", won(none(grenades), none(teslas)), "3 deaths with headshot",
     play(at_least(headshots, 3))},
    {39, "Use only grenades", won(none(teslas), none(bullets), none(molotovs)), "3 deaths with fire",
     play(at_least(fire_deaths, 3))},
    {40, "Use only grenades", won(none(teslas), none(bullets), none(molotovs)), "5 deaths with acid",
     play(at_least(acid_deaths, 5))},
    {41, "Use only grenades and tesla", won(none(bullets), none(molotovs)), "3 deaths with headshot",
     play(at_least(headshots, 3))},
    {42, "Use only grenades and bullet", won(none(teslas), none(molotovs)), "3 deaths with headshot",
     play(at_least(headshots, 3))},
    {43, "Use only bullets", won(none(teslas), none(molotovs), none(grenades)), "5 deaths with headshot",
     play(at_least(headshots, 5))},
    {44, "Use only grenades", won(none(teslas), none(molotovs), none(bullets)), "2 deaths with acid",
     play(at_least(acid_deaths, 2))},
    {45, "Use only grenades and bullet", won(none(molotovs), none(teslas)), "Don't use grenades",
     won(none(grenades))},
    {46, "Use only 3 tesla", won(at_most(teslas, 3), none(molotovs), none(bullets), none(grenades)),
     "Don't use grenades", won(none(grenades))},
    {47, "Use only molotov and grenades", won(none(bullets), none(teslas)), "4 deaths with headshot",
     play(at_least(headshots, 4))},
    {48, "Use only molotov and grenades", won(none(bullets), none(teslas)), "5 deaths with headshot",
     play(at_least(headshots, 5))},
    {49, "Use only bullets and grenades", won(none(molotovs), none(teslas)), "Use only tesla and grenades",
     won(none(molotovs), none(bullets))},
    {50, "Use only molotov", won(none(grenades), none(teslas), none(bullets)), "3 deaths with headshot",
     play(at_least(headshots, 3))},
}};

// These words serve Describe and are separate from the panel texts in the table. The switch has no
// default label, so a compiler's switch warning can point at a counter added without a name.
const char* name_of(MissionCounter c) {
  switch (c) {
    case headshots:
      return "headshots";
    case fire_deaths:
      return "fire deaths";
    case acid_deaths:
      return "acid deaths";
    case blast_deaths:
      return "blast deaths";
    case tesla_deaths:
      return "tesla deaths";
    case gear_deaths:
      return "gear deaths";
    case bullets:
      return "bullets";
    case grenades:
      return "grenades";
    case molotovs:
      return "molotovs";
    case teslas:
      return "teslas";
  }
  return "";
}

}  // namespace

// The row is found by position, not by its `level` field: level 7 reads index 6. Rows must
// therefore stay in level order without gaps or duplicates. The pointer leads into static storage,
// so a caller may keep it and must not free it.
const LevelMissions* MissionsOfLevel(int level) {
  // Tested before the cast, because level 0 would give -1, which turns into a huge unsigned index.
  if (level < 1 || level > kLevelsWithMissions) return nullptr;
  return &kMissions[static_cast<std::size_t>(level - 1)];
}

// Ties each table counter to a field of the stats. The names don't always match: blast_deaths
// reads deaths_grenades, while grenades reads number_use_grenades, the number used. A new counter
// needs a case here as well as in name_of.
int CounterValue(const MissionEntiti& s, MissionCounter c) {
  switch (c) {
    case headshots:
      return s.deaths_headshot;
    case fire_deaths:
      return s.deaths_fire;
    case acid_deaths:
      return s.deaths_acid;
    case blast_deaths:
      return s.deaths_grenades;
    case tesla_deaths:
      return s.deaths_tesla;
    case gear_deaths:
      return s.deaths_gear;
    case bullets:
      return s.number_use_bullets;
    case grenades:
      return s.number_use_grenades;
    case molotovs:
      return s.number_use_molotov;
    case teslas:
      return s.number_use_tesla;
  }
  // Reached only by a value outside the enum; note that 0 satisfies a none limit.
  return 0;
}

// Limits are tested in order and the first failure ends the test. For level 1's second mission, a
// won level with 3 bullets and nothing else used passes 3 <= 3 and three zero tests, giving true;
// with 4 bullets the first limit already fails.
bool MissionCondition::Holds(const MissionEntiti& stats, bool level_won) const {
  // A play condition skips this gate and is tested whether or not the level is won. Here `won` is
  // the member flag, which hides the builder of the same name.
  if (won && !level_won) return false;
  for (int i = 0; i < count; ++i) {
    const MissionLimit& l = limits[static_cast<std::size_t>(i)];
    int v = CounterValue(stats, l.counter);
    // The last arm takes whatever is neither at_least nor at_most, so a new Compare kind would be
    // tested as none until it gets its own arm.
    bool ok = l.compare == Compare::at_least  ? v >= l.value
              : l.compare == Compare::at_most ? v <= l.value
                                              : v == 0;
    if (!ok) return false;
  }
  return true;
}

// Runs neighbouring none limits together so that they share one zero. Level 14's second mission
// gives "won: molotovs <= 2", then "; bullets", " = grenades", " = teslas" and, after the last, "
// = 0".
std::string MissionCondition::Describe() const {
  std::string out = won ? "won: " : "play: ";
  for (int i = 0; i < count; ++i) {
    const MissionLimit& l = limits[static_cast<std::size_t>(i)];
    // Only a none directly after another none continues a chain; after a bound it starts behind a
    // semicolon. The order of limits in a row thus shapes the text, though not the result of
    // Holds.
    bool chained = i > 0 && l.compare == Compare::none &&
                   limits[static_cast<std::size_t>(i - 1)].compare == Compare::none;
    if (i > 0) out += chained ? " = " : "; ";
    out += name_of(l.counter);
    if (l.compare == Compare::at_least) out += " >= " + std::to_string(l.value);
    if (l.compare == Compare::at_most) out += " <= " + std::to_string(l.value);
    // The count test must come first: on the last of four limits i + 1 is 4, one past the array,
    // and the short circuit keeps it from being read.
    bool chain_ends = i + 1 == count || limits[static_cast<std::size_t>(i + 1)].compare != Compare::none;
    if (l.compare == Compare::none && chain_ends) out += " = 0";
  }
  return out;
}

}  // namespace zorbelin
